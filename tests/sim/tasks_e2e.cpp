// The tasks of sim/tasks/, each on a desktop of its own scene: `nivra-sim check` finds its
// goals unmet before anything is done, a scripted agent does the task through the helper's
// wire alone, and the check then finds every goal met. Beside them, the person's Command-Tab
// switches applications while the agent's is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "computer/tool_flow_support.h"
#include "sim/task.h"

namespace {

using common::Json;
using tool_e2e::HelperOnDesktop;

const std::filesystem::path kTasks = std::filesystem::path(NIVRA_SOURCE_DIR) / "sim" / "tasks";

// An agent that knows each task's steps: it looks with computer_get_state and acts on the
// numbers of the elements it read in the answer before.
class ScriptedAgent {
  public:
    explicit ScriptedAgent(HelperOnDesktop& helper) : helper_(helper) {}

    Json look(const std::string& app) {
        state_ = helper_.ok("computer_get_state", {{"app", app}, {"screenshot", false}});
        app_ = app;
        return state_;
    }
    // An action on the element whose tree line holds `line`, from the last state; the answer
    // is the next state.
    Json on(const std::string& tool, const std::string& line, Json args = Json::object()) {
        args["element"] = HelperOnDesktop::number_in(state_, line);
        return act(tool, std::move(args));
    }
    Json act(const std::string& tool, Json args) {
        args["app"] = app_;
        args["state_id"] = state_.value("state_id", "");
        args["screenshot"] = false;
        state_ = helper_.ok(tool, std::move(args));
        return state_;
    }
    Json open(const std::string& bundle_id) {
        state_ = helper_.ok("computer_open_app", {{"bundle_id", bundle_id}, {"screenshot", false}});
        app_ = bundle_id;
        return state_;
    }
    bool shows(const std::string& text) const {
        return state_.is_object() && state_.value("tree", "").find(text) != std::string::npos;
    }

  private:
    HelperOnDesktop& helper_;
    Json state_;
    std::string app_;
};

void type_name(ScriptedAgent& a) {
    a.look("Settings");
    a.on("computer_type", "textfield \"Name\"", {{"text", "Jordan"}, {"clear", true}});
}

void choose_dark(ScriptedAgent& a) {
    a.look("Settings");
    a.on("computer_click", "radiobutton \"Dark\"");
}

void choose_large_icons(ScriptedAgent& a) {
    a.look("Settings");
    a.on("computer_click", "popupbutton \"Sidebar icon size\"");
    a.on("computer_click", "menuitem \"Large\"");
}

void untick_updates_and_apply(ScriptedAgent& a) {
    a.look("Settings");
    a.on("computer_click", "checkbox \"Check for updates");
    a.on("computer_click", "button \"Apply\"");
}

void write_and_save(ScriptedAgent& a) {
    a.look("TextEdit");
    a.on("computer_type", "textarea", {{"text", "The office opens in May."}});
    a.act("computer_key", {{"keys", "cmd+s"}});
    a.on("computer_type", "textfield", {{"text", "May notes.txt"}, {"clear", true}});
    a.on("computer_click", "button \"Save\"");
}

void write_in_a_new_document(ScriptedAgent& a) {
    a.look("TextEdit");
    a.act("computer_key", {{"keys", "cmd+n"}});
    a.on("computer_type", "textarea", {{"text", "Shopping list"}});
}

void type_and_undo(ScriptedAgent& a) {
    a.look("TextEdit");
    a.on("computer_type", "textarea", {{"text", "draft"}});
    for (int i = 0; i < 10 && a.shows("draft"); ++i) a.act("computer_key", {{"keys", "cmd+z"}});
}

void replace_the_address(ScriptedAgent& a) {
    a.look("Browser");
    a.on("computer_type", "textfield \"Address and search bar\"",
         {{"text", "https://nivra.example/docs"}, {"clear", true}});
}

// The page lists the rows in view: scroll down until the link is among them.
void open_result_42(ScriptedAgent& a) {
    a.look("Browser");
    for (int i = 0; i < 20 && !a.shows("link \"Result 42\""); ++i)
        a.act("computer_scroll", {{"direction", "down"}, {"amount", 15}});
    a.on("computer_click", "link \"Result 42\"");
}

void press_one_in_calculator(ScriptedAgent& a) {
    a.open("com.apple.calculator");
    a.on("computer_click", "button \"1\"");
}

struct TaskRun {
    const char* file;
    void (*solve)(ScriptedAgent&);
};

const TaskRun kRuns[] = {
    {"settings-name.json", type_name},
    {"settings-dark.json", choose_dark},
    {"settings-icon-size.json", choose_large_icons},
    {"settings-updates-off.json", untick_updates_and_apply},
    {"textedit-save.json", write_and_save},
    {"textedit-new-document.json", write_in_a_new_document},
    {"textedit-undo.json", type_and_undo},
    {"browser-address.json", replace_the_address},
    {"browser-result.json", open_result_42},
    {"calculator-one.json", press_one_in_calculator},
};

// What `nivra-sim check` said: its exit status and one verdict a line.
struct Checked {
    int exit_code = -1;
    std::vector<Json> verdicts;
    std::string err;
};

Checked check(const HelperOnDesktop& helper, const std::filesystem::path& task) {
    test_support::RunResult run = helper.desktop().sim({"check", task.string()});
    Checked out{run.exit_code, {}, run.err};
    std::size_t start = 0;
    while (start < run.out.size()) {
        std::size_t end = run.out.find('\n', start);
        if (end == std::string::npos) end = run.out.size();
        if (auto line = common::parse_json_bytes(run.out.substr(start, end - start)))
            out.verdicts.push_back(*line);
        start = end + 1;
    }
    return out;
}

class Tasks : public ::testing::TestWithParam<TaskRun> {};

TEST_P(Tasks, UnmetUntilTheScriptedAgentDoesTheTaskThenMet) {
    const std::filesystem::path file = kTasks / GetParam().file;
    common::Result<sim::Task> task = sim::read_task(file.string());
    ASSERT_TRUE(task) << task.error().render();
    HelperOnDesktop helper(std::filesystem::absolute(task->scene).lexically_normal().string());
    ASSERT_TRUE(helper.ready());

    const Checked before = check(helper, file);
    EXPECT_EQ(before.exit_code, 1) << before.err;
    EXPECT_EQ(before.verdicts.size(), task->goals.size());
    EXPECT_TRUE(std::any_of(before.verdicts.begin(), before.verdicts.end(),
                            [](const Json& v) { return !v.value("holds", true); }));

    ScriptedAgent agent(helper);
    GetParam().solve(agent);

    const Checked after = check(helper, file);
    EXPECT_EQ(after.exit_code, 0) << after.err;
    ASSERT_EQ(after.verdicts.size(), task->goals.size());
    for (const Json& verdict : after.verdicts)
        EXPECT_TRUE(verdict.value("holds", false)) << common::to_json(verdict);
}

INSTANTIATE_TEST_SUITE_P(EveryTask, Tasks, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<TaskRun>& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(TaskFiles, EveryTaskInTheFolderHasItsScriptedAgent) {
    std::vector<std::string> files, solved;
    for (const auto& entry : std::filesystem::directory_iterator(kTasks))
        files.push_back(entry.path().filename().string());
    for (const TaskRun& run : kRuns) solved.push_back(run.file);
    std::sort(files.begin(), files.end());
    std::sort(solved.begin(), solved.end());
    EXPECT_EQ(files, solved);
}

TEST(TaskFiles, CommandTabIsThePersonsToPressNotTheAgents) {
    HelperOnDesktop helper(std::string(NIVRA_SOURCE_DIR) + "/sim/scenes/default.json");
    ASSERT_TRUE(helper.ready());
    auto front = [&] {
        for (const Json& app : helper.person({{"op", "apps"}}))
            if (app.value("front", false)) return app.value("name", "");
        return std::string();
    };
    ASSERT_EQ(front(), "TextEdit");
    EXPECT_EQ(helper.desktop().sim({"key", "cmd+tab"}).exit_code, 0);
    const std::string switched = front();
    EXPECT_NE(switched, "TextEdit");

    helper.person({{"op", "idle"}, {"seconds", 60}});
    const std::uint64_t mark = helper.mark();
    const Json state = helper.ok("computer_get_state", {{"app", switched}, {"screenshot", false}});
    const std::string error =
        helper.error("computer_key", {{"app", switched},
                                      {"state_id", state.value("state_id", "")},
                                      {"keys", "cmd+tab"},
                                      {"foreground", true}});
    EXPECT_EQ(error.rfind("system_shortcut: `cmd+tab` includes a shortcut the system acts on", 0),
              0u)
        << error;
    EXPECT_TRUE(helper.log_of("event", mark).empty()) << "the refused call sent nothing";
    EXPECT_EQ(front(), switched);
}

}  // namespace
