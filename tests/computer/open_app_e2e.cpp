// `computer_open_app` through the real helper against a desktop process: an application
// already running, one that takes a while, one that never shows a window, identifiers the
// system does not know; and the overlay it leaves on the screen, with the person's Stop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/json.h"
#include "support/desktop_process.h"
#include "support/helper_process.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using Clock = std::chrono::steady_clock;

class OpenAppThroughTheHelper : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(desktop_.ready()) << desktop_.err();
        start_helper();
    }

    void start_helper() {
        helper_.reset();
        helper_.emplace(desktop_.environment());
    }

    // One `computer_open_app` call: the response and how long it took.
    std::pair<Json, std::chrono::milliseconds> open(Json args, const std::string& turn = "t1") {
        const auto started = Clock::now();
        Json response = helper_->request(Json{{"op", "tool"},
                                              {"tool", "computer_open_app"},
                                              {"session", "e2e"},
                                              {"turn", turn},
                                              {"args", std::move(args)}});
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        return {response, took};
    }

    // One call of any tool in session "e2e": the response.
    Json call(const std::string& tool, Json args, const std::string& turn = "t1",
              const std::string& operator_name = "") {
        Json request = {{"op", "tool"},
                        {"tool", tool},
                        {"session", "e2e"},
                        {"turn", turn},
                        {"args", std::move(args)}};
        if (!operator_name.empty()) request["operator"] = operator_name;
        return helper_->request(request);
    }
    // An update of the overlay: the state of Notebook, without a picture.
    void update(const std::string& turn = "t1", const std::string& operator_name = "") {
        Json response = call("computer_get_state", {{"app", "Notebook"}, {"screenshot", false}},
                             turn, operator_name);
        EXPECT_TRUE(response.value("ok", false)) << common::to_json(response);
    }
    // The helper's status panel as the desktop reports it (the panel with a button).
    Json status_panel() {
        for (const Json& p : person({{"op", "panels"}}))
            if (!p["buttons"].empty()) return p;
        return nullptr;
    }
    std::uint64_t log_mark() {
        Json entries = person({{"op", "log"}});
        return entries.empty() ? 0 : entries.back().value("seq", std::uint64_t{0});
    }
    // The status panel's entries of one kind after `since`.
    std::vector<Json> panel_log(const std::string& kind, std::uint64_t since) {
        const Json panel = status_panel();
        std::vector<Json> out;
        for (const Json& e : person({{"op", "log"}, {"since", since}}))
            if (e.value("kind", "") == kind && panel.is_object() && e["window"] == panel["window"])
                out.push_back(e);
        return out;
    }

    // A person's verb; its value.
    Json person(const Json& request) { return desktop_.verb(request); }
    // Whether the status panel is on screen (at the bottom right, above the windows) once it
    // has had up to five seconds to become `up`: the helper's main thread shows and hides it
    // on its own time.
    bool panel_becomes(bool up) {
        bool on_screen = !up;
        for (int i = 0; i < 100 && on_screen != up; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            on_screen = false;
            for (const Json& w : person({{"op", "windows"}}))
                on_screen |= w["bounds"] == Json::array({1024.0, 769.0, 400.0, 40.0}) &&
                             w.value("layer", 0) == 25;
        }
        return on_screen == up;
    }
    std::string front() {
        for (const Json& app : person({{"op", "apps"}}))
            if (app.value("front", false)) return app.value("bundle_id", "");
        return "";
    }

    test_support::DesktopProcess desktop_{"open_app.json"};
    std::optional<test_support::HelperProcess> helper_;
};

std::string error_of(const Json& response) {
    EXPECT_FALSE(response.value("ok", true)) << common::to_json(response);
    return response.value("error", "");
}

TEST_F(OpenAppThroughTheHelper, ARunningAppIsBroughtForwardAndCaptured) {
    auto [response, took] = open({{"bundle_id", "com.example.notebook"}, {"screenshot", false}});
    ASSERT_TRUE(response.value("ok", false)) << common::to_json(response);
    const Json& result = response["result"];
    EXPECT_EQ(result.value("done", ""), "opened Notebook");
    EXPECT_EQ(result["app"].value("name", ""), "Notebook");
    EXPECT_NE(result.value("tree", "").find("button \"Save\""), std::string::npos);
    // Found on the first poll, then 300 ms to settle and the capture.
    EXPECT_GE(took.count(), 300);
    EXPECT_LT(took.count(), 1500);
    EXPECT_EQ(front(), "com.example.notebook");

    // The overlay is up at the bottom right, above the windows, and took the front from no
    // one.
    EXPECT_TRUE(panel_becomes(true));
    EXPECT_EQ(front(), "com.example.notebook");
}

TEST_F(OpenAppThroughTheHelper, AnAppWithALaunchDelayIsWaitedFor) {
    auto [response, took] = open({{"bundle_id", "com.example.slow"}, {"screenshot", false}});
    ASSERT_TRUE(response.value("ok", false)) << common::to_json(response);
    EXPECT_EQ(response["result"].value("done", ""), "opened Slow");
    EXPECT_GE(took.count(), 600 + 300);
    EXPECT_LT(took.count(), 3000);
}

TEST_F(OpenAppThroughTheHelper, IdentifiersThatOpenNothing) {
    EXPECT_EQ(error_of(open({{"bundle_id", "com.example.none"}}).first),
              "could not open com.example.none: Unable to find application with bundle "
              "identifier com.example.none.");
    EXPECT_EQ(error_of(open(Json::object({{"app", "Notebook"}})).first), "missing bundle_id");
}

TEST_F(OpenAppThroughTheHelper, AnAppThatShowsNoWindowIsGivenTenSeconds) {
    auto [response, took] = open({{"bundle_id", "com.example.ghost"}});
    EXPECT_EQ(error_of(response),
              "com.example.ghost started but shows no window yet; call computer_list_apps "
              "again shortly");
    EXPECT_GE(took.count(), 10000);
    EXPECT_LT(took.count(), 13000);
    // It is left running.
    bool running = false;
    for (const Json& app : person({{"op", "apps"}}))
        running |= app.value("bundle_id", "") == "com.example.ghost";
    EXPECT_TRUE(running);
}

TEST_F(OpenAppThroughTheHelper, TheIdentifierMatchesInAnotherAsciiCase) {
    auto [response, took] = open({{"bundle_id", "COM.Example.NoteBook"}, {"screenshot", false}});
    ASSERT_TRUE(response.value("ok", false)) << common::to_json(response);
    EXPECT_EQ(response["result"].value("done", ""), "opened Notebook");
    EXPECT_EQ(front(), "com.example.notebook");
}

TEST_F(OpenAppThroughTheHelper, AnAppWithOnlyATinyWindowShowsNoWindow) {
    auto [response, took] = open({{"bundle_id", "com.example.tiny"}});
    EXPECT_EQ(error_of(response),
              "com.example.tiny started but shows no window yet; call computer_list_apps "
              "again shortly");
    EXPECT_GE(took.count(), 10000);
    EXPECT_LT(took.count(), 13000);
}

TEST_F(OpenAppThroughTheHelper, OfTwoProcessesOfOneIdentifierTheFrontMostIsCaptured) {
    auto [response, took] = open({{"bundle_id", "com.example.twin"}, {"screenshot", false}});
    ASSERT_TRUE(response.value("ok", false)) << common::to_json(response);
    const std::string tree = response["result"].value("tree", "");
    EXPECT_NE(tree.find("Front copy"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("Back copy"), std::string::npos) << tree;
    for (const Json& app : person({{"op", "apps"}})) {
        if (app.value("front", false)) {
            EXPECT_EQ(app.value("pid", 0), 811);
        }
    }
}

TEST_F(OpenAppThroughTheHelper, ThePersonsStopRefusesTheTurnAndSurvivesARestart) {
    auto [opened, took] = open({{"bundle_id", "com.example.notebook"}, {"screenshot", false}});
    ASSERT_TRUE(opened.value("ok", false)) << common::to_json(opened);
    ASSERT_TRUE(panel_becomes(true));
    // The middle of the Stop button of the panel at (1024, 769, 400, 40).
    person({{"op", "click"}, {"x", 1383}, {"y", 789}});
    const std::string stopped =
        "stopped_by_user: the person pressed Stop on their screen; do not use it again in this "
        "turn";
    // The press hides the panel at once, and the Stop refuses the rest of the turn.
    ASSERT_TRUE(panel_becomes(false));
    EXPECT_EQ(error_of(open({{"bundle_id", "com.example.notebook"}}).first), stopped);

    start_helper();
    EXPECT_EQ(error_of(open({{"bundle_id", "com.example.notebook"}}).first), stopped);
    auto [next_turn, _] =
        open({{"bundle_id", "com.example.notebook"}, {"screenshot", false}}, "t2");
    EXPECT_TRUE(next_turn.value("ok", false)) << common::to_json(next_turn);
}

// --- the overlay the tool calls leave on the screen, watched through the desktop ---

TEST_F(OpenAppThroughTheHelper, TwoUpdatesThreeSecondsApartKeepThePanelUpUntilSixAfterTheSecond) {
    const std::uint64_t mark = log_mark();
    update();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    update();
    ASSERT_TRUE(panel_becomes(true));
    // The panels never take the front from the application that had it.
    EXPECT_EQ(front(), "com.example.other");
    const auto hidden_by = Clock::now() + std::chrono::seconds(10);
    while (status_panel().value("shown", true) && Clock::now() < hidden_by)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<Json> shown = panel_log("panel_shown", mark);
    const std::vector<Json> hidden = panel_log("panel_hidden", mark);
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(hidden.size(), 1u);
    const double between = shown[1].value("t", 0.0) - shown[0].value("t", 0.0);
    const double up_after_second = hidden[0].value("t", 0.0) - shown[1].value("t", 0.0);
    EXPECT_GE(between, 2.9);
    EXPECT_GE(up_after_second, 5.9);
    EXPECT_LT(up_after_second, 7.0);
}

TEST_F(OpenAppThroughTheHelper, StopTwoSecondsAfterAnUpdateHidesAtOnceAndTheOldCountdownIsVoid) {
    update();
    ASSERT_TRUE(panel_becomes(true));
    const auto updated = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::uint64_t mark = log_mark();
    person({{"op", "click"}, {"x", 1383}, {"y", 789}});
    ASSERT_TRUE(panel_becomes(false));
    const std::vector<Json> hidden = panel_log("panel_hidden", mark);
    ASSERT_EQ(hidden.size(), 1u);
    std::vector<Json> clicks;
    for (const Json& e : person({{"op", "log"}, {"since", mark}}))
        if (e.value("kind", "") == "panel_click") clicks.push_back(e);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].value("title", ""), "Stop");
    // Hidden by the press, long before the update's countdown would have (four seconds
    // after the press), even on a busy machine.
    EXPECT_LT(hidden[0].value("t", 0.0) - clicks[0].value("t", 0.0), 2.5);

    // Past the update's six seconds nothing more happens to the panel.
    std::this_thread::sleep_until(updated + std::chrono::milliseconds(6800));
    const std::uint64_t after = hidden[0].value("seq", std::uint64_t{0});
    EXPECT_TRUE(panel_log("panel_hidden", after).empty());
    EXPECT_TRUE(panel_log("panel_shown", after).empty());
    EXPECT_EQ(error_of(call("computer_get_state", {{"app", "Notebook"}})),
              "stopped_by_user: the person pressed Stop on their screen; do not use it again in "
              "this turn");

    // The next update, in the next turn, shows the panel again.
    update("t2");
    ASSERT_TRUE(panel_becomes(true));
    EXPECT_EQ(panel_log("panel_shown", after).size(), 1u);
}

TEST_F(OpenAppThroughTheHelper, ALabelLongerThanItsRoomIsCutAtTheEndAndThePanelNeverGrows) {
    const std::string operator_name(60, 'o');
    update("t1", operator_name);
    ASSERT_TRUE(panel_becomes(true));
    const Json panel = status_panel();
    EXPECT_EQ(panel["frame"], Json::array({1024.0, 769.0, 400.0, 40.0}));
    EXPECT_EQ(panel.value("level", 0), 25);
    EXPECT_TRUE(panel.value("non_activating", false));
    EXPECT_EQ(panel.value("sharing_type", -1), 0);
    const Json& label = panel["labels"][0];
    EXPECT_TRUE(label.value("text", "").starts_with(operator_name + " is using Notebook"));
    EXPECT_TRUE(label.value("truncated", false));
    // 310 points hold 48 glyphs before the ellipsis.
    EXPECT_EQ(label.value("shown_text", ""), std::string(48, 'o') + "\u2026");
}

TEST_F(OpenAppThroughTheHelper, AfterASwitchToChineseTheTextsFollowButTheButtonKeepsItsTitle) {
    update();
    ASSERT_TRUE(panel_becomes(true));
    EXPECT_TRUE(status_panel()["labels"][0].value("text", "").starts_with("kov is using Notebook"));
    person({{"op", "language"}, {"tags", Json::array({"zh-Hans-CN"})}});
    const std::uint64_t mark = log_mark();
    update();
    std::vector<Json> relabelled;
    for (int i = 0; i < 50 && relabelled.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        relabelled = panel_log("panel_relabelled", mark);
    }
    ASSERT_EQ(relabelled.size(), 1u);
    EXPECT_TRUE(relabelled[0].value("text", "").starts_with("kov 正在操作 Notebook · "))
        << relabelled[0].value("text", "");
    const Json panel = status_panel();
    EXPECT_EQ(panel["labels"][0].value("text", ""), relabelled[0].value("text", ""));
    EXPECT_EQ(panel["buttons"][0].value("title", ""), "Stop");
}

}  // namespace
