// mdfind QUERY: the stand-in for Spotlight's command-line tool on the simulated desktop.
//
// Answers the bundle-identifier query (see spotlight_query.h) by printing the path of every
// application bundle anywhere under the desktop's root folder whose identifier matches, one
// per line, sorted. Bundles are read as the helper reads them, so a bundle with a broken or
// missing Info.plist has no identifier and is never printed. No match prints nothing and
// succeeds, as Spotlight does; a query of another form fails.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "sim/client/desktop_root.h"
#include "sim/plist_reader.h"
#include "sim/tools/file_io.h"
#include "sim/tools/spotlight_query.h"
#include "sim/tools/tool_desktop.h"

namespace {

namespace fs = std::filesystem;

// The bundle's identifier as the helper reads it: a string in the Info.plist's top-level
// dictionary, up to its first NUL, and only when it is valid UTF-8.
std::optional<std::string> identifier_of(const std::string& bundle) {
    auto bytes = sim::tools::read_whole_file(bundle + "/Contents/Info.plist");
    if (!bytes) return std::nullopt;
    std::optional<common::Json> info = sim::read_plist_json(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!info || !info->is_object()) return std::nullopt;
    auto id = info->find("CFBundleIdentifier");
    if (id == info->end() || !id->is_string()) return std::nullopt;
    std::string text = id->get<std::string>();
    text.resize(std::min(text.size(), text.find('\0')));
    if (!common::is_valid_utf8(text)) return std::nullopt;
    return text;
}

// Every folder named "*.app" under `root`, nested bundles included. Unreadable folders are
// passed over, as Spotlight does not index what it cannot read.
std::vector<std::string> bundles_under(const std::string& root) {
    std::vector<std::string> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code type_error;
        if (entry.is_symlink(type_error)) {
            it.disable_recursion_pending();
            continue;
        }
        if (entry.is_directory(type_error) && entry.path().extension() == ".app") {
            found.push_back(entry.path().string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "mdfind: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() != 1) {
        std::fputs("usage: mdfind QUERY\n", stderr);
        return 2;
    }
    if (auto ready = sim::tools::require_desktop(); !ready) return fail(ready.error().render());
    sim::tools::note_tool_ran("mdfind", arguments);

    std::optional<sim::tools::SpotlightQuery> query =
        sim::tools::parse_spotlight_query(arguments.front());
    if (!query) {
        std::fprintf(stderr, "Failed to create query for '%s'.\n", arguments.front().c_str());
        return 1;
    }
    const std::string root = sim::client::desktop_root();
    if (root.empty()) return fail("cannot reach the simulated desktop");
    for (const std::string& bundle : bundles_under(root)) {
        std::optional<std::string> id = identifier_of(bundle);
        if (id && sim::tools::spotlight_matches(*query, *id)) std::printf("%s\n", bundle.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
