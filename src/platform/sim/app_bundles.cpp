/*
 * Works on path text alone, without touching the file system.
 */
#include "platform/sim/app_bundles.h"

namespace platform::sim {

std::optional<std::string_view> bundle_path_of_executable(std::string_view executable) {
    constexpr std::string_view kWithContents = ".app/Contents/";
    constexpr std::string_view kBundle = ".app/";
    std::size_t at = executable.rfind(kWithContents);
    if (at == std::string_view::npos) at = executable.rfind(kBundle);
    if (at == std::string_view::npos) return std::nullopt;
    // The match starts at the dot, so four more characters keep the extension:
    // "/A/X.app/Contents/MacOS/X" matches at 4 and yields "/A/X.app".
    return executable.substr(0, at + std::string_view(".app").size());
}

std::vector<std::string> application_folders(const std::optional<std::string>& home) {
    std::string user = home ? *home : std::string();
    // An empty home gets no slash, which leaves the last folder relative.
    if (!user.empty() && user.back() != '/') user += '/';
    return {
        "/Applications",        "/Applications/Utilities",
        "/System/Applications", "/System/Applications/Utilities",
        user + "Applications",
    };
}

}  // namespace platform::sim
