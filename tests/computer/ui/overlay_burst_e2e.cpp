// A burst of tool calls through the real helper: each one updates the overlay, yet the
// helper holds a handful of threads however many come, answers every one (under a low limit
// on its processes too), and its panel still hides once, six seconds after the last update.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/json.h"
#include "support/desktop_process.h"
#include "support/program.h"
#include "support/temp_dir.h"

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
std::string unknown_tool_call(int id, const char* app = "Notes") {
    return common::to_json(Json{{"id", id},
                                {"op", "tool"},
                                {"tool", "computer_nope"},
                                {"session", "burst"},
                                {"args", {{"app", app}}}});
}

TEST(OverlayBurst, PipelinedCallsHoldAHandfulOfThreadsAndThePanelHidesOnce) {
    DesktopProcess desktop("small.json");
    ASSERT_TRUE(desktop.ready()) << desktop.announcement();
    Program helper({test_support::bin("nivra-screen-helper"), "__computer"}, desktop.environment());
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

// The threads of every process of `uid`, from /proc.
int threads_of_user(uid_t uid) {
    int total = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream status(entry.path() / "status");
        uid_t real = 0;
        bool owned = false;
        int threads = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("Uid:")) owned = std::sscanf(line.c_str(), "Uid: %u", &real) == 1;
            if (line.starts_with("Threads:")) threads = std::stoi(line.substr(8));
        }
        if (owned && real == uid) total += threads;
    }
    return total;
}

// A limit on the processes of the helper's user counts its threads. Root is not held to one,
// so the helper runs as nobody, a few dozen threads above what nobody already runs: a thread
// per update would hit the limit within the first hundred calls.
TEST(OverlayBurst, UnderALowProcessLimitEveryCallIsAnswered) {
    constexpr uid_t kNobody = 65534;
    constexpr int kLimitedCalls = 1000;
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0 ||
        ::access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "needs root, setpriv and prlimit to run the helper as nobody";
    test_support::TempDir scratch("nivra-burst");
    const std::filesystem::path home = scratch.path() / "home";
    const std::filesystem::path tmp = scratch.path() / "tmp";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(tmp);
    for (const auto& folder : {scratch.path(), home, tmp})
        std::filesystem::permissions(folder, std::filesystem::perms::all);
    const std::string limit = "--nproc=" + std::to_string(threads_of_user(kNobody) + 30);
    // On the embedded desktop: one process, all of its threads under the limit.
    Program helper(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/prlimit",
         limit, test_support::bin("nivra-screen-helper"), "__computer"},
        {{"KOV_SIM_SOCKET", ""},
         {"HOME", home.string()},
         {"KOV_HOME", home.string()},
         {"TMPDIR", tmp.string()}});
    ASSERT_TRUE(helper.started()) << helper.error();
    int written = 0;
    for (int answered = 0; answered < kLimitedCalls;) {
        while (written < kLimitedCalls && written - answered < kAhead)
            if (!helper.write_line(unknown_tool_call(++written, "Settings"))) break;
        const std::optional<std::string> line = helper.read_line();
        ASSERT_TRUE(line.has_value())
            << "no answer to call " << answered + 1 << ": " << helper.err();
        ++answered;
        ASSERT_NE(line->find("unknown computer tool"), std::string::npos) << *line;
    }
    helper.close_input();
    const std::optional<test_support::ExitStatus> exit = helper.wait(10s);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 0) << helper.err();
    // The embedded desktop's folder went with the helper.
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

}  // namespace
