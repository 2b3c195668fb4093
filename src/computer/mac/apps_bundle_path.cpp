/*
 * Splits the last component of a path at its final dot, with the stem and the extension sharing
 * one rule for where that dot is. The results are views into the caller's text and must not
 * outlive it.
 */
#include "computer/mac/apps_bundle_path.h"

namespace computer::mac {

namespace {

std::string_view last_component(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Position of the dot that starts the extension of `name`, if it has one.
std::optional<std::size_t> extension_dot(std::string_view name) {
    // Without this test the second dot would count, giving the stem "." and an empty extension.
    if (name == "..") return std::nullopt;
    // The last dot decides: "Foo.beta.app" has the stem "Foo.beta" and the extension "app".
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return dot;
}

}  // namespace

std::string_view file_stem(std::string_view path) {
    std::string_view name = last_component(path);
    if (auto dot = extension_dot(name)) return name.substr(0, *dot);
    return name;
}

std::optional<std::string_view> file_extension(std::string_view path) {
    std::string_view name = last_component(path);
    if (auto dot = extension_dot(name)) return name.substr(*dot + 1);
    return std::nullopt;
}

}  // namespace computer::mac
