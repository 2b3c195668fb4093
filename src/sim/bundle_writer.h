// Writing application bundles (Name.app/Contents/Info.plist and the executable) under the
// desktop's root, so that bundle lookups read real folders.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "sim/root_path.h"

namespace sim {

// Writes the bundle folder `bundle_dir` (a real path) with an Info.plist holding `info`
// (string keys and string values, in order) and an executable file at `executable`.
common::Status write_bundle(const std::string& bundle_dir,
                            const std::vector<std::pair<std::string, std::string>>& info,
                            const std::string& executable);

// Writes an executable file (and its folders) for a process without a bundle.
common::Status write_executable(const std::string& path);

// As `write_bundle` and `write_executable` for paths of the simulated Mac ("/Applications/
// A.app"), written under the desktop's root and never outside it (see root_path.h).
common::Status write_bundle_under(RootWriter& root, const std::string& bundle_dir,
                                  const std::vector<std::pair<std::string, std::string>>& info,
                                  const std::string& executable);
common::Status write_executable_under(RootWriter& root, const std::string& path);

// What a scene writes for one app, in paths of the simulated Mac: its bundle folder `dir`
// with an Info.plist holding `info` and its executable, or, without a folder, the executable
// alone.
struct BundlePlan {
    std::string where;  // the app's place in the scene, for messages
    std::string dir;
    std::vector<std::pair<std::string, std::string>> info;
    std::string executable;
};

// Writes one plan; a failure names it ("apps[2]: writing the app's files: ...").
common::Status write_plan(RootWriter& root, const BundlePlan& plan);

// Writes the plans under `root` one after another, up to the first that fails.
common::Status write_plans(const std::string& root, const std::vector<BundlePlan>& plans);

// The XML property list of a dictionary of strings.
std::string plist_xml(const std::vector<std::pair<std::string, std::string>>& info);

}  // namespace sim
