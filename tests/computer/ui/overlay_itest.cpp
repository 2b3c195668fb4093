// The overlay's panels on a desktop from a test scene: where they sit, how they are made,
// and the person's press of Stop reaching the Stop registry through the event loop.
#include "computer/ui/overlay.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "computer/ffi/appkit.h"
#include "computer/ui/panel_screen.h"
#include "support/served_desktop.h"

namespace computer::ui {
namespace {

namespace fs = std::filesystem;
using common::Json;
using namespace std::chrono_literals;

// One desktop, one set of panels and one overlay for the whole suite: this process listens
// for clicks on its panels once, on the desktop it first reached.
class OverlayOnDesktop : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "overlay-itest-XXXXXX").string();
        home_ = new fs::path(::mkdtemp(pattern.data()));
        // The Stop button records into the process's registry, which lives in KOV_HOME.
        ::setenv("KOV_HOME", home_->c_str(), 1);
        desktop_ = new test_support::ServedDesktop("small.json");
        clock_ = new common::ManualClock;
        screen_ = new PanelScreen;
        OverlaySetup setup;
        setup.clock = clock_;
        overlay_ = new Overlay(*screen_, stop_registry(), setup);
    }
    static void TearDownTestSuite() {
        serve(50ms);
        delete overlay_;
        delete screen_;
        delete clock_;
        delete desktop_;
        fs::remove_all(*home_);
        delete home_;
    }

    static void serve(std::chrono::milliseconds how_long) {
        ffi::serve_main_queue_until(std::chrono::steady_clock::now() + how_long);
    }
    // Serves the main queue until `done` holds (at most five seconds).
    template <typename Done>
    static bool serve_until(Done done) {
        for (int i = 0; i < 250 && !done(); ++i) serve(20ms);
        return done();
    }

    // This process's windows on screen, front to back.
    static std::vector<Json> own_windows() {
        std::vector<Json> out;
        for (const Json& w : desktop_->verb({{"op", "windows"}}))
            if (w.value("pid", 0) == ::getpid()) out.push_back(w);
        return out;
    }
    static std::string front_bundle() {
        for (const Json& app : desktop_->verb({{"op", "apps"}}))
            if (app.value("front", false)) return app.value("bundle_id", "");
        return "";
    }

    static fs::path* home_;
    static test_support::ServedDesktop* desktop_;
    static common::ManualClock* clock_;
    static PanelScreen* screen_;
    static Overlay* overlay_;
};

fs::path* OverlayOnDesktop::home_ = nullptr;
test_support::ServedDesktop* OverlayOnDesktop::desktop_ = nullptr;
common::ManualClock* OverlayOnDesktop::clock_ = nullptr;
PanelScreen* OverlayOnDesktop::screen_ = nullptr;
Overlay* OverlayOnDesktop::overlay_ = nullptr;

TEST_F(OverlayOnDesktop, StatusPanelSitsAtTheBottomRightAboveTheWindows) {
    const std::uint64_t mark = desktop_->log_mark();
    overlay_->busy("kov", "Notes", "s", "t", "Looking at the window");
    serve(100ms);
    const std::vector<Json> windows = own_windows();
    ASSERT_EQ(windows.size(), 1u);
    // 16 points inside the usable area's bottom-right corner (the Dock takes the last 75).
    EXPECT_EQ(windows[0]["bounds"], Json::array({1024.0, 769.0, 400.0, 40.0}));
    EXPECT_EQ(windows[0].value("layer", 0), 25);
    EXPECT_EQ(desktop_->log_of("panel_created", mark).size(), 1u);
    EXPECT_EQ(desktop_->log_of("panel_shown", mark).size(), 1u);
    // Showing the panel takes the front from nobody.
    EXPECT_EQ(front_bundle(), "com.example.notes");
}

TEST_F(OverlayOnDesktop, ALongLabelNeverGrowsThePanel) {
    const std::uint64_t mark = desktop_->log_mark();
    overlay_->busy("kov", "Notes", "s", "t", std::string(300, 'x'));
    serve(100ms);
    const std::vector<Json> windows = own_windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]["bounds"], Json::array({1024.0, 769.0, 400.0, 40.0}));
    // The panel made on first use is kept.
    EXPECT_TRUE(desktop_->log_of("panel_created", mark).empty());
}

TEST_F(OverlayOnDesktop, HighlightIsTheTargetGrownByThreePoints) {
    const std::uint64_t mark = desktop_->log_mark();
    // Shown before the call returns: the test thread is the main thread here.
    overlay_->show_highlight({100, 50, 20, 10});
    std::vector<Json> highlight;
    for (const Json& w : own_windows())
        if (w["bounds"] != Json::array({1024.0, 769.0, 400.0, 40.0})) highlight.push_back(w);
    ASSERT_EQ(highlight.size(), 1u);
    // (97, 837) in the bottom-left coordinates of the 900-point primary screen.
    EXPECT_EQ(highlight[0]["bounds"], Json::array({97.0, 47.0, 26.0, 16.0}));
    EXPECT_EQ(highlight[0].value("layer", 0), 25);
    EXPECT_EQ(front_bundle(), "com.example.notes");

    overlay_->hide_highlight();
    EXPECT_TRUE(desktop_->log_of("panel_hidden", mark).empty()) << "hidden before the queue ran";
    serve(100ms);
    const auto hidden = desktop_->log_of("panel_hidden", mark);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0]["window"], highlight[0]["id"]);
}

TEST_F(OverlayOnDesktop, ClicksOnTheHighlightReachTheWindowBelow) {
    // Notes's "Save" button at (440, 140, 80, 24), outlined.
    overlay_->show_highlight({440, 140, 80, 24});
    Json highlight;
    for (const Json& p : desktop_->verb({{"op", "panels"}}))
        if (p["buttons"].empty() && p.value("shown", false)) highlight = p;
    ASSERT_TRUE(highlight.is_object());
    EXPECT_EQ(highlight["frame"], Json::array({437.0, 137.0, 86.0, 30.0}));
    EXPECT_TRUE(highlight.value("click_through", false));
    EXPECT_TRUE(highlight.value("non_activating", false));
    const std::uint64_t mark = desktop_->log_mark();
    desktop_->verb({{"op", "click"}, {"x", 480}, {"y", 152}});
    const auto clicked = desktop_->log_of("clicked", mark);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0].value("title", ""), "Save");
    EXPECT_EQ(front_bundle(), "com.example.notes");
    overlay_->hide_highlight();
    serve(100ms);
}

TEST_F(OverlayOnDesktop, WorkOffTheMainThreadIsIgnored) {
    const std::uint64_t mark = desktop_->log_mark();
    PanelScreen elsewhere;
    std::thread([&] {
        elsewhere.show_panel("from the wrong thread");
        elsewhere.show_highlight({10, 10, 10, 10});
    }).join();
    EXPECT_TRUE(desktop_->log_of("panel_created", mark).empty());
}

TEST_F(OverlayOnDesktop, ThePersonsStopIsRecordedAndHidesThePanelAtOnce) {
    overlay_->busy("kov", "Notes", "itest", "t1", "Clicking");
    serve(100ms);
    // The language changes after the panel was made: the button keeps its title.
    desktop_->verb({{"op", "language"}, {"tags", Json::array({"zh-Hans-CN"})}});
    overlay_->busy("kov", "Notes", "itest", "t1", "点击");
    serve(100ms);
    const std::uint64_t mark = desktop_->log_mark();

    // The middle of the Stop button: (328, 6, 62, 28) inside the panel at (1024, 769).
    desktop_->verb({{"op", "click"}, {"x", 1024 + 328 + 31}, {"y", 769 + 40 - 6 - 14}});
    ASSERT_TRUE(serve_until([&] { return !desktop_->log_of("panel_hidden", mark).empty(); }));
    const auto clicks = desktop_->log_of("panel_click", mark);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].value("title", ""), "Stop");
    EXPECT_TRUE(own_windows().empty());
    EXPECT_TRUE(stop_registry().is_stopped("itest", std::string("t1")));
    std::ifstream file(*home_ / "computer-stops.json");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("\"itest\":{\"turn\":\"t1\""), std::string::npos) << text.str();
    // The person's click did not bring this process to the front.
    EXPECT_EQ(front_bundle(), "com.example.notes");

    // The countdown of the later update (it replaced the earlier one's) finds the Stop's
    // generation and does nothing.
    const std::uint64_t finished = overlay_->finished_countdowns();
    clock_->advance(6s);
    ASSERT_TRUE(serve_until([&] { return overlay_->finished_countdowns() >= finished + 1; }));
    const std::uint64_t after_countdowns = desktop_->log_mark();
    serve(50ms);
    EXPECT_TRUE(desktop_->log_of("panel_hidden", after_countdowns).empty());

    // The next update shows the panel again.
    overlay_->busy("kov", "Notes", "itest", "t2", std::nullopt);
    serve(100ms);
    EXPECT_EQ(own_windows().size(), 1u);
    desktop_->verb({{"op", "language"}, {"tags", Json::array({"en-US"})}});
}

}  // namespace
}  // namespace computer::ui
