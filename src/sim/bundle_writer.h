// Writing application bundles (Name.app/Contents/Info.plist and the executable) under the
// desktop's root, so that bundle lookups read real folders.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/error.h"

namespace sim {

// Writes the bundle folder `bundle_dir` (a real path) with an Info.plist holding `info`
// (string keys and string values, in order) and an executable file at `executable`.
common::Status write_bundle(const std::string& bundle_dir,
                            const std::vector<std::pair<std::string, std::string>>& info,
                            const std::string& executable);

// Writes an executable file (and its folders) for a process without a bundle.
common::Status write_executable(const std::string& path);

// As `write_bundle` and `write_executable` for paths of the simulated Mac ("/Applications/
// A.app"), written under the desktop's `root` and never outside it (see root_path.h).
common::Status write_bundle_under(const std::string& root, const std::string& bundle_dir,
                                  const std::vector<std::pair<std::string, std::string>>& info,
                                  const std::string& executable);
common::Status write_executable_under(const std::string& root, const std::string& path);

// The XML property list of a dictionary of strings.
std::string plist_xml(const std::vector<std::pair<std::string, std::string>>& info);

}  // namespace sim
