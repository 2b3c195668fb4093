#include "support/version_answers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "support/run_program.h"

namespace test_support {

namespace {

// A program that ignored the option would wait for a desktop or serve one: it must answer at
// once.
constexpr std::chrono::seconds kAnswerTime{10};

RunResult run_alone(const std::string& program, const std::string& option) {
    RunOptions options;
    options.timeout = kAnswerTime;
    return run_program({bin(program), option}, options);
}

std::string escaped(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

}  // namespace

void expect_version_and_help(const std::string& program, const std::string& platform) {
    SCOPED_TRACE(program);
    RunResult version = run_alone(program, "--version");
    EXPECT_FALSE(version.timed_out);
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.err, "");
    const std::regex line("^" + escaped(program + " " + NIVRA_PROJECT_VERSION) + " \\(" +
                          escaped(platform) + "(, git [0-9A-Za-z._-]+)?\\)\n$");
    EXPECT_TRUE(std::regex_match(version.out, line)) << version.out;
    // The revision is there exactly when the build's source is a git checkout.
    const bool from_git = std::filesystem::exists(std::filesystem::path(NIVRA_SOURCE_DIR) / ".git");
    EXPECT_EQ(version.out.find(", git ") != std::string::npos, from_git) << version.out;

    RunResult help = run_alone(program, "--help");
    EXPECT_FALSE(help.timed_out);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with("usage: " + program + " ")) << help.out;
    EXPECT_NE(help.out.find(program + " --version | --help\n"), std::string::npos) << help.out;
}

}  // namespace test_support
