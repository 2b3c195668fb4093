#include "common/child_process.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(ChildProcess, CapturesBothStreamsAndTheExitStatus) {
    auto result = common::run_child("/bin/sh", {"-c", "printf 'out\\n'; printf 'err' >&2; exit 3"});
    ASSERT_TRUE(result.has_value()) << result.error().render();
    EXPECT_EQ(result->standard_output, "out\n");
    EXPECT_EQ(result->standard_error, "err");
    EXPECT_EQ(result->exit_code, 3);
    EXPECT_FALSE(result->signal.has_value());
    EXPECT_FALSE(result->succeeded());
}

TEST(ChildProcess, PassesArgumentsWithoutAShell) {
    auto result = common::run_child("/bin/echo", {"a b", "'c'", "$HOME"});
    ASSERT_TRUE(result.has_value()) << result.error().render();
    EXPECT_EQ(result->standard_output, "a b 'c' $HOME\n");
    EXPECT_TRUE(result->succeeded());
}

TEST(ChildProcess, LargeOutputOnBothStreamsDoesNotDeadlock) {
    // More than a pipe's buffer on each stream, written interleaved.
    auto result = common::run_child(
        "/bin/sh", {"-c",
                    "i=0; while [ $i -lt 2000 ]; do echo 0123456789012345678901234567890123456789; "
                    "echo 0123456789012345678901234567890123456789 >&2; i=$((i+1)); done"});
    ASSERT_TRUE(result.has_value()) << result.error().render();
    EXPECT_EQ(result->standard_output.size(), 2000u * 41);
    EXPECT_EQ(result->standard_error.size(), 2000u * 41);
}

TEST(ChildProcess, StandardInputIsEmpty) {
    auto result = common::run_child("/bin/cat", {});
    ASSERT_TRUE(result.has_value()) << result.error().render();
    EXPECT_EQ(result->standard_output, "");
    EXPECT_TRUE(result->succeeded());
}

TEST(ChildProcess, ReportsTheSignalThatEndedTheChild) {
    auto result = common::run_child("/bin/sh", {"-c", "kill -TERM $$"});
    ASSERT_TRUE(result.has_value()) << result.error().render();
    EXPECT_FALSE(result->exit_code.has_value());
    EXPECT_EQ(result->signal, SIGTERM);
}

TEST(ChildProcess, AMissingExecutableIsAnError) {
    auto result = common::run_child("/nonexistent/tool", {"x"});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "cannot start /nonexistent/tool");
    ASSERT_EQ(result.error().causes().size(), 1u);
    EXPECT_NE(result.error().causes()[0].find("No such file"), std::string::npos);
}

}  // namespace
