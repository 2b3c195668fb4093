// Where a Mac keeps its applications: the rule that maps a process's executable to the
// bundle that holds it, and the five folders installed applications are looked for in. Pure
// functions on path text; no state. Private to platform/sim.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sim {

// The bundle holding `executable`: the path up to and including the ".app" of the last
// ".app/Contents/" or, failing that, of the last ".app/". Taking the last occurrence makes
// an application nested inside another bundle resolve to the inner bundle. Absent when the
// path holds neither (a command-line tool).
std::optional<std::string_view> bundle_path_of_executable(std::string_view executable);

// The five folders in search order: /Applications, /Applications/Utilities,
// /System/Applications, /System/Applications/Utilities, and "Applications" inside `home`
// (relative to the current directory when the home directory is unknown).
std::vector<std::string> application_folders(const std::optional<std::string>& home);

}  // namespace platform::sim
