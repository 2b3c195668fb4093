// A burst of tool calls through the real helper: each one updates the overlay, yet the
// helper holds a handful of threads however many come, answers every one, and its panel
// still hides once, six seconds after the last update.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "common/json.h"
#include "support/desktop_process.h"
#include "support/program.h"

namespace {

using common::Json;
using namespace std::chrono_literals;
using test_support::DesktopProcess;
using test_support::of_kind;
using test_support::Program;

constexpr int kCalls = 5000;
// Requests written ahead of the answers read: the helper always has lines waiting.
constexpr int kAhead = 200;

// The thread count /proc gives for `pid`; 0 once it is gone.
int threads_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
    return 0;
}

// A tool the helper does not have, on a running app: the overlay is told before the tool is
// looked up, so each call updates it.
std::string unknown_tool_call(int id) {
    return common::to_json(Json{{"id", id},
                                {"op", "tool"},
                                {"tool", "computer_nope"},
                                {"session", "burst"},
                                {"args", {{"app", "Notes"}}}});
}

TEST(OverlayBurst, PipelinedCallsHoldAHandfulOfThreadsAndThePanelHidesOnce) {
    DesktopProcess desktop("small.json");
    ASSERT_TRUE(desktop.ready()) << desktop.announcement();
    Program helper({test_support::bin("nivra-screen-helper"), "__computer"},
                   desktop.environment());
    ASSERT_TRUE(helper.started()) << helper.error();
    ASSERT_TRUE(helper.write_line(R"({"id":0,"op":"list_apps"})"));
    ASSERT_TRUE(helper.read_line().has_value());
    // Its reader, request and main threads and the desktop connection's, before any update.
    const int at_rest = threads_of(helper.pid());
    ASSERT_GT(at_rest, 0);
    const std::uint64_t mark = desktop.log_mark();

    int written = 0;
    int answered = 0;
    int most = at_rest;
    while (answered < kCalls) {
        while (written < kCalls && written - answered < kAhead)
            ASSERT_TRUE(helper.write_line(unknown_tool_call(++written)));
        const std::optional<std::string> line = helper.read_line();
        ASSERT_TRUE(line.has_value()) << "no answer to call " << answered + 1 << helper.err();
        ++answered;
        const Json answer = common::parse_json(*line).value_or(Json());
        ASSERT_EQ(answer.value("id", 0), answered) << *line;
        ASSERT_EQ(answer.value("error", ""), "unknown computer tool `computer_nope`") << *line;
        if (answered % 50 == 0) most = std::max(most, threads_of(helper.pid()));
    }
    // One countdown for all updates: the burst adds its timer and the thread that the first
    // panel starts to hear the person's clicks on it, nothing else.
    EXPECT_LE(most, at_rest + 2) << "at rest " << at_rest;
    EXPECT_LE(most, 8);

    // Every call showed the panel; only the last update's countdown hides it.
    std::vector<Json> hidden;
    for (int i = 0; i < 150 && hidden.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        hidden = of_kind(desktop.log(mark), "panel_hidden");
    }
    ASSERT_EQ(hidden.size(), 1u);
    const std::vector<Json> shown = of_kind(desktop.log(mark), "panel_shown");
    EXPECT_EQ(shown.size(), std::size_t(kCalls));
    const double after_last = hidden[0].value("t", 0.0) - shown.back().value("t", 0.0);
    EXPECT_GE(after_last, 5.9) << "hidden too early";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(of_kind(desktop.log(mark), "panel_hidden").size(), 1u);

    helper.close_input();
    const std::optional<test_support::ExitStatus> exit = helper.wait(10s);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 0);
    EXPECT_EQ(helper.err().find("overlay countdown"), std::string::npos) << helper.err();
}

}  // namespace
