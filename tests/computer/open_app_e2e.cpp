// `computer_open_app` through the real helper against a desktop process: an application
// already running, one that takes a while, one that never shows a window, identifiers the
// system does not know; and the overlay it leaves on the screen, with the person's Stop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/json.h"
#include "computer/mac/capture_e2e_support.h"

namespace {

namespace fs = std::filesystem;
using capture_e2e::bin;
using capture_e2e::LineProcess;
using common::Json;
using Clock = std::chrono::steady_clock;

class OpenAppThroughTheHelper : public ::testing::Test {
  protected:
    void SetUp() override {
        socket_ = (scratch_.path() / "desktop.sock").string();
        desktop_.emplace(
            std::vector<std::string>{
                bin("nivra-sim-desktop"), "--scene",
                (fs::path(NIVRA_SOURCE_DIR) / "tests/computer/scenes/open_app.json").string(),
                "--socket", socket_, "--root", (scratch_.path() / "root").string()},
            std::map<std::string, std::string>{}, /*server=*/true);
        ASSERT_TRUE(
            desktop_->read_line(std::chrono::seconds(20)).value_or("").starts_with("KOV_SIM_"));
        start_helper();
    }

    void start_helper() {
        helper_.reset();
        helper_.emplace(
            std::vector<std::string>{bin("nivra-screen-helper"), "__computer"},
            std::map<std::string, std::string>{{"KOV_SIM_SOCKET", socket_},
                                               {"KOV_HOME", (scratch_.path() / "home").string()},
                                               {"TMPDIR", scratch_.helper_tmp().string()}});
    }

    // One `computer_open_app` call: the response and how long it took.
    std::pair<Json, std::chrono::milliseconds> open(Json args, const std::string& turn = "t1") {
        const auto started = Clock::now();
        helper_->write_line(common::to_json(Json{{"id", 1},
                                                 {"op", "tool"},
                                                 {"tool", "computer_open_app"},
                                                 {"session", "e2e"},
                                                 {"turn", turn},
                                                 {"args", std::move(args)}}));
        auto line = helper_->read_line(std::chrono::seconds(30));
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        if (!line) return {Json(), took};
        auto parsed = common::parse_json(*line);
        return {parsed ? *parsed : Json(), took};
    }

    Json person(const Json& request) {
        LineProcess client(
            {bin("nivra-sim"), "--socket", socket_, "call", common::to_json(request)});
        Json lines = Json::array();
        while (auto line = client.read_line(std::chrono::seconds(20)))
            if (auto parsed = common::parse_json(*line)) lines.push_back(*parsed);
        EXPECT_EQ(client.wait_for_exit(), 0) << common::to_json(request);
        return lines;
    }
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

    capture_e2e::Scratch scratch_;
    std::string socket_;
    std::optional<LineProcess> desktop_;
    std::optional<LineProcess> helper_;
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

}  // namespace
