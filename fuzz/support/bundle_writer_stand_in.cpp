/*
 * Takes the place of the writer in sim with functions that write nothing and only test paths. The
 * plain forms test the paths they are given as they stand. The `_under` forms first hand back an
 * error for a path that path_leaving_root faults, then join the rest to the root and test the
 * result. A returned error is thus an ordinary refusal, while an abort means a path got through to
 * a place outside kSceneRoot.
 */
#include "support/bundle_writer_stand_in.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "sim/bundle_writer.h"
#include "sim/root_path.h"

namespace {

// The path as the system would take it: up to its first NUL, with "." and ".." resolved.
bool inside_root(const std::string& path) {
    // Works on the text alone, so nothing has to exist on disk: "/nivra-fuzz-root/a/../../etc"
    // becomes "/etc".
    const std::filesystem::path taken =
        std::filesystem::path(std::string(path.c_str())).lexically_normal();
    const std::filesystem::path root(fuzz_support::kSceneRoot);
    // Compares whole components, so "/nivra-fuzz-root2/x" differs at the first name. The second
    // condition refuses "/nivra-fuzz-root" itself.
    auto [root_end, taken_at] = std::mismatch(root.begin(), root.end(), taken.begin(), taken.end());
    return root_end == root.end() && taken_at != taken.end();
}

void require_inside_root(const std::string& path) {
    if (inside_root(path)) return;
    std::fprintf(stderr, "a scene writes outside the desktop's root: \"%s\"\n", path.c_str());
    std::abort();
}

}  // namespace

namespace sim {

common::Status write_bundle(const std::string& bundle_dir,
                            const std::vector<std::pair<std::string, std::string>>& info,
                            const std::string& executable) {
    (void)info;
    require_inside_root(bundle_dir);
    require_inside_root(executable);
    return {};
}

common::Status write_executable(const std::string& path) {
    require_inside_root(path);
    return {};
}

// The checked forms refuse what the real writer refuses; whatever they let through must land
// inside the root.
common::Status write_executable_under(RootWriter& root, const std::string& path) {
    if (std::optional<std::string> fault = path_leaving_root(path))
        return common::fail(common::Error(path, *fault));
    // Joined as plain text: no separator is added here.
    require_inside_root(root.root() + path);
    return {};
}

common::Status write_bundle_under(RootWriter& root, const std::string& bundle_dir,
                                  const std::vector<std::pair<std::string, std::string>>& info,
                                  const std::string& executable) {
    (void)info;
    TRY(write_executable_under(root, bundle_dir + "/Contents/Info.plist"));
    TRY(write_executable_under(root, executable));
    return {};
}

}  // namespace sim
