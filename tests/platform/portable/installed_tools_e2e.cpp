// Where the helper finds the tools it runs, with the programs laid out as an install lays
// them out (bin/ and its private lib/nivra-screen-helper/) and as the build does (all in one
// folder), with no setting: a screenshot (screencapture) and the start of an application
// (open) work from the private folder, before any program of the same name beside the helper.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/json.h"
#include "support/run_program.h"
#include "support/stand_in_tools.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using common::Json;

const char* const kTools[] = {"screencapture", "sips", "mdfind", "open"};

// `program` of the build at `to`: a hard link where the file system allows one, else a copy.
void place(const std::string& program, const fs::path& to) {
    fs::create_directories(to.parent_path());
    std::error_code linked;
    fs::create_hard_link(test_support::bin(program), to, linked);
    if (linked) fs::copy_file(test_support::bin(program), to);
}

enum class Layout { installed, installed_beside_decoys, build, no_tools };

struct Case {
    const char* name;
    Layout layout;
    bool tools_work;
};

// The helper's answers to a screenshot and to opening an application that is not running.
std::vector<Json> screenshot_and_open(const fs::path& root, Layout layout) {
    const fs::path bin = root / "bin", tools = root / "lib" / "nivra-screen-helper";
    place("nivra-screen-helper", bin / "nivra-screen-helper");
    for (const char* tool : kTools) {
        if (layout == Layout::installed || layout == Layout::installed_beside_decoys)
            place(tool, tools / tool);
        if (layout == Layout::build) place(tool, bin / tool);
        if (layout == Layout::installed_beside_decoys)
            test_support::write_tool_script(bin / tool, "echo decoy >&2; exit 1");
    }
    test_support::RunOptions options;
    options.env = {{"KOV_HOME", (root / "home").string()}, {"TMPDIR", root.string()}};
    const Json shot = {{"id", 1},
                       {"op", "tool"},
                       {"session", "s"},
                       {"tool", "computer_get_state"},
                       {"args", {{"app", "Settings"}}}};
    const Json open = {{"id", 2},
                       {"op", "tool"},
                       {"session", "s"},
                       {"tool", "computer_open_app"},
                       {"args", {{"bundle_id", "com.apple.calculator"}}}};
    options.input = common::to_json(shot) + "\n" + common::to_json(open) + "\n";
    auto result =
        test_support::run_program({(bin / "nivra-screen-helper").string(), "__computer"}, options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    std::vector<Json> answers;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) answers.push_back(Json::parse(line));
    return answers;
}

TEST(InstalledTools, TheHelperRunsTheToolsOfItsPrivateFolderElseThoseBesideIt) {
    // The embedded default desktop, and the tools the helper finds by itself.
    ::unsetenv("KOV_SIM_SOCKET");
    ::unsetenv("KOV_SIM_TOOLS_DIR");
    const Case cases[] = {
        {"installed", Layout::installed, true},
        {"installed, a program of the same name beside it", Layout::installed_beside_decoys, true},
        {"the build's bin folder", Layout::build, true},
        {"no tools", Layout::no_tools, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir root("nivra-installed-tools");
        std::vector<Json> answers = screenshot_and_open(root.path(), c.layout);
        ASSERT_EQ(answers.size(), 2u);
        const Json& state = answers[0]["result"];
        EXPECT_EQ(state.contains("images"), c.tools_work) << answers[0].dump().substr(0, 400);
        EXPECT_EQ(state.contains("warnings"), !c.tools_work) << answers[0].dump().substr(0, 400);
        EXPECT_EQ(answers[1]["ok"], c.tools_work) << answers[1].dump().substr(0, 400);
    }
}

}  // namespace
