// Every program of the simulated desktop's build but the helper answers `--version` and
// `--help` with no desktop about (the helper's own command line is tested in helper_e2e).
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/version_answers.h"

namespace {

TEST(ProgramVersions, EachProgramButTheHelperAnswersVersionAndHelpWithoutADesktop) {
    ::unsetenv("KOV_SIM_SOCKET");
    for (const char* program : {"nivra-sim", "nivra-sim-desktop", "nivra-mcp"})
        test_support::expect_version_and_help(program, "sim");
}

}  // namespace
