// scripts/run-helper as a person starts it first: whatever it installs or builds goes to
// standard error, and its standard output carries the helper's answers alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(RunHelperScript, StandardOutputIsTheWireAlone) {
    // The folder this test was built in is up to date, so the script's build step finds nothing
    // to do; it still runs, and so does the check for missing packages.
    const std::string build_dir = std::filesystem::path(NIVRA_BIN_DIR).parent_path().string();
    test_support::RunOptions options;
    options.input = "{\"id\":1,\"op\":\"list_apps\"}\n{\"id\":\"x\",\"op\":\"nope\"}\nhello\n";
    options.timeout = std::chrono::seconds(120);
    auto result = test_support::run_program(
        {std::string(NIVRA_SOURCE_DIR) + "/scripts/run-helper", build_dir}, options);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    auto lines = lines_of(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_TRUE(lines[0].starts_with("{\"id\":1,\"ok\":true,\"result\":")) << lines[0];
    EXPECT_EQ(lines[1], "{\"error\":\"unknown op `nope`\",\"id\":\"x\",\"ok\":false}");
    EXPECT_EQ(
        lines[2],
        "{\"error\":\"bad request: expected value at line 1 column 1\",\"id\":null,\"ok\":false}");
    EXPECT_NE(result.err.find("nivra-screen-helper is reading requests"), std::string::npos)
        << result.err;
}

}  // namespace
