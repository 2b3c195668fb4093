/*
 * Finds an installed application either by testing folder entries or by parsing Spotlight output,
 * with the reading of bundles left to a callback. In a folder, the extension is checked on the
 * bare entry name first, so the callback runs only for likely bundles. On the Spotlight route,
 * `spotlight_may_answer` has to be asked before `spotlight_query` builds the text, and the bundle
 * that comes back is accepted without being compared with the query again.
 */
#include "computer/mac/apps_installed.h"

#include <dirent.h>

#include <memory>

#include "common/utf8.h"
#include "computer/mac/apps_bundle_path.h"

namespace computer::mac {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Directory = std::unique_ptr<DIR, DirCloser>;

// The names of a folder's own entries in listing order, without "." and "..". A folder that
// cannot be opened has none; a listing error ends the list where it happened.
std::vector<std::string> entry_names(const std::string& folder) {
    std::vector<std::string> names;
    Directory dir(::opendir(folder.c_str()));
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Copied at once, because the entry belongs to the directory stream and the next `readdir`
        // may overwrite it.
        names.emplace_back(name);
    }
    return names;
}

std::string join(const std::string& folder, const std::string& name) {
    // An existing trailing slash is not doubled, and an empty folder gives the bare name instead
    // of a path at the root.
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::optional<InstalledApp> match_entry(const std::string& path, std::string_view query,
                                        const BundleReader& read) {
    // Only the stem used for matching and display is decoded. The reader gets the path's original
    // bytes, since replacement characters would name a different file.
    const std::string stem = common::decode_lossy(file_stem(path));
    std::optional<BundleNames> bundle = read(path);
    if (!bundle) return std::nullopt;
    const std::string name = bundle->name.value_or(stem);
    // "Foo.app" with the bundle name "Foo Pro" answers to "foo" and to "foo pro", and is returned
    // as "Foo Pro" either way.
    if (eq_ignore_ascii_case(query, bundle->bundle_id) || eq_ignore_ascii_case(query, stem) ||
        eq_ignore_ascii_case(query, name)) {
        return InstalledApp{bundle->bundle_id, name};
    }
    return std::nullopt;
}

}  // namespace

std::optional<InstalledApp> find_in_folders(const std::vector<std::string>& folders,
                                            std::string_view query, const BundleReader& read,
                                            std::string_view extension) {
    for (const std::string& folder : folders) {
        for (const std::string& name : entry_names(folder)) {
            // An entry without an extension yields an empty optional, which equals no text and is
            // skipped. The comparison is case-sensitive, so "Foo.APP" does not pass for "app".
            if (file_extension(name) != extension) continue;
            if (auto found = match_entry(join(folder, name), query, read)) return found;
        }
    }
    return std::nullopt;
}

bool spotlight_may_answer(std::string_view query) {
    return query.find('.') != std::string_view::npos && query.find(' ') == std::string_view::npos &&
           query.find('\'') == std::string_view::npos;
}

std::string spotlight_query(std::string_view query) {
    // The text is inserted without escaping; an apostrophe in it would end the quoted value early.
    return "kMDItemCFBundleIdentifier == '" + std::string(query) + "'";
}

std::optional<std::string> first_bundle_line(std::string_view output) {
    const std::string text = common::decode_lossy(output);
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        // Without a further newline `end` is npos and `substr` takes all that remains, so an
        // unterminated last line is still tested, though its "\r" is then kept.
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (line.size() > 3 && line.ends_with(".app")) return std::string(line);
    }
    return std::nullopt;
}

std::optional<InstalledApp> installed_from_spotlight(std::string_view output,
                                                     const BundleReader& read) {
    std::optional<std::string> line = first_bundle_line(output);
    if (!line) return std::nullopt;
    std::optional<BundleNames> bundle = read(*line);
    if (!bundle) return std::nullopt;
    return InstalledApp{bundle->bundle_id, bundle->name.value_or(bundle->bundle_id)};
}

}  // namespace computer::mac
