// What a program of this project says it is when asked with `--version`: the project's
// version, the platform the build was made for and, for a build of a git checkout, the
// revision. The values come from a file the build generates; no path of the build is in them.
// Every program but the helper (whose command line is `__computer` alone) answers `--version`
// and `--help` the same way, through `answer_version_or_help`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

struct BuildInfo {
    std::string_view version;   // the project's version, "x.y.z"
    std::string_view platform;  // the platform folder built in: "sim" or "linux"
    std::string_view revision;  // `git describe --always --dirty` of the source; empty outside git
};

// The build's facts; defined by the file the build generates.
const BuildInfo& build_info();

// "PROGRAM VERSION (PLATFORM, git REVISION)", or "PROGRAM VERSION (PLATFORM)" without a
// revision.
std::string version_line(std::string_view program, const BuildInfo& info = build_info());

// For a command line that is `--version` or `--help` alone: prints the version line or
// `usage` on standard output and gives the exit status, 0. Nothing for any other command line.
std::optional<int> answer_version_or_help(int argc, char** argv, std::string_view program,
                                          std::string_view usage);

}  // namespace common
