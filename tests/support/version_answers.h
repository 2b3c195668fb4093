// What every program of this project but the helper answers to `--version` and `--help`, as
// one check shared by the builds of both platforms: one line naming the program, the
// project's version, the platform and, for a build of a git checkout, the revision; the usage
// on standard output; both with exit status 0, nothing on standard error, and no desktop.
#pragma once

#include <string>

namespace test_support {

// Runs `program` (a name in the build's bin folder) with `--version` and with `--help` and
// checks both answers for a build for `platform` ("sim" or "linux").
void expect_version_and_help(const std::string& program, const std::string& platform);

}  // namespace test_support
