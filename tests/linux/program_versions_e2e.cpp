// Every program of the Linux desktop's build but the helper answers `--version` and `--help`,
// with or without a display.
#include <gtest/gtest.h>

#include "support/version_answers.h"

namespace {

TEST(ProgramVersions, EachProgramButTheHelperAnswersVersionAndHelp) {
    for (const char* program : {"nivra-x11-screencapture", "nivra-xdg-open", "nivra-mcp"})
        test_support::expect_version_and_help(program, "linux");
}

}  // namespace
