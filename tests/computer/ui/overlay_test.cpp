// The overlay's own rules: its texts, where its panels go, and `busy` with its hand-off to
// the main thread, its hide countdown and the Stop press, on a manual clock.
#include "computer/ui/overlay.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "computer/ui/hide_countdown.h"
#include "computer/ui/overlay_text.h"
#include "computer/ui/panel_geometry.h"
#include "computer/ui/recording_screen.h"

namespace computer::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ManualMainQueue;
using test_support::RecordingScreen;

// Waits (in real time, bounded) until `done` holds.
template <typename Done>
bool eventually(Done done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

TEST(OverlayText, HeadAndActivityInBothLanguages) {
    struct Case {
        const char* operator_name;
        std::optional<std::string> label;
        bool chinese;
        const char* text;
    };
    const Case cases[] = {
        {"kov", "Clicking “Save”", false, "kov is using Notes · Clicking “Save”"},
        {"kov", std::nullopt, false, "kov is using Notes"},
        {"Ada", "点击「Save」", true, "Ada 正在操作 Notes · 点击「Save」"},
        {"Ada", std::nullopt, true, "Ada 正在操作 Notes"},
        // An empty label is still a label.
        {"kov", "", false, "kov is using Notes · "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(overlay_text(c.operator_name, "Notes", c.label, c.chinese), c.text);
    }
}

TEST(PanelGeometry, HighlightIsGrownAndFlipped) {
    EXPECT_EQ(highlight_frame({100, 50, 20, 10}, 900), (ffi::Rect{97, 837, 26, 16}));
    // A rectangle at the top left corner reaches past the screen's edges.
    EXPECT_EQ(highlight_frame({0, 0, 10, 10}, 900), (ffi::Rect{-3, 887, 16, 16}));
}

TEST(PanelGeometry, StatusPanelSitsInsideTheBottomRightCorner) {
    // A 1440 x 900 screen with a 25-point menu bar and a 75-point Dock.
    EXPECT_EQ(status_panel_frame({0, 75, 1440, 800}, {0, 0, 400, 40}),
              (ffi::Rect{1024, 91, 400, 40}));
    // A second screen to the left of the primary one.
    EXPECT_EQ(status_panel_frame({-1280, 0, 1280, 1024}, {500, 500, 400, 40}),
              (ffi::Rect{-416, 16, 400, 40}));
}

class BusyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "overlay-test-XXXXXX").string();
        home_ = ::mkdtemp(pattern.data());
        stops_ = std::make_unique<StopRegistry>(clock_, [this] { return home_; });
    }
    void TearDown() override {
        overlay_.reset();
        stops_.reset();
        fs::remove_all(home_);
    }
    Overlay& overlay(bool chinese = false) {
        if (!overlay_)
            overlay_ = std::make_unique<Overlay>(screen_, *stops_, main_.setup(clock_, chinese));
        return *overlay_;
    }
    void busy(const std::string& label, std::string session = "s",
              std::optional<std::string> turn = "t") {
        overlay().busy("kov", "Notes", std::move(session), std::move(turn), label);
    }

    common::ManualClock clock_;
    fs::path home_;
    std::unique_ptr<StopRegistry> stops_;
    RecordingScreen screen_;
    ManualMainQueue main_;
    std::unique_ptr<Overlay> overlay_;
};

TEST_F(BusyTest, HandsTheTextToTheMainThreadAndReturns) {
    busy("Looking at the window");
    // Nothing touched the screen on the calling thread.
    EXPECT_TRUE(screen_.events.empty());
    EXPECT_EQ(main_.pending(), 1u);
    main_.drain();
    EXPECT_EQ(screen_.events,
              (std::vector<std::string>{"show kov is using Notes · Looking at the window"}));
}

TEST_F(BusyTest, TheTextFollowsTheLanguage) {
    overlay(/*chinese=*/true).busy("kov", "Notes", "s", "t", "点击「Save」");
    overlay().busy("kov", "Notes", "s", "t", std::nullopt);
    main_.drain();
    EXPECT_EQ(screen_.events, (std::vector<std::string>{"show kov 正在操作 Notes · 点击「Save」",
                                                        "show kov 正在操作 Notes"}));
}

TEST_F(BusyTest, PanelStaysUpUntilSixSecondsAfterTheLastUpdate) {
    busy("first");
    clock_.advance(3s);
    busy("second");
    main_.drain();
    clock_.advance(3s);
    // The first countdown ends at six seconds and finds a newer update.
    ASSERT_TRUE(eventually([&] { return overlay().finished_countdowns() == 1; }));
    EXPECT_EQ(main_.drain(), 0u);
    EXPECT_TRUE(screen_.shown);

    clock_.advance(2900ms);
    // Long enough for a countdown with a wrong deadline to have ended.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(overlay().finished_countdowns(), 1u);
    clock_.advance(100ms);
    ASSERT_TRUE(eventually([&] { return overlay().finished_countdowns() == 2; }));
    EXPECT_EQ(main_.drain(), 1u);
    EXPECT_EQ(screen_.events,
              (std::vector<std::string>{"show kov is using Notes · first",
                                        "show kov is using Notes · second", "hide"}));
}

TEST_F(BusyTest, StopHidesAtOnceAndVoidsTheCountdown) {
    busy("Typing", "s", "t1");
    main_.drain();
    clock_.advance(2s);
    // The Stop button's action, on the main thread.
    stops_->record_stop();
    EXPECT_EQ(screen_.events.back(), "hide");
    EXPECT_FALSE(screen_.shown);
    EXPECT_TRUE(stops_->is_stopped("s", "t1"));

    clock_.advance(4s);
    ASSERT_TRUE(eventually([&] { return overlay().finished_countdowns() == 1; }));
    EXPECT_EQ(main_.drain(), 0u);

    // The next update is charged to its own session and turn and shows the panel again.
    busy("Clicking", "other", std::nullopt);
    main_.drain();
    EXPECT_TRUE(screen_.shown);
    EXPECT_EQ(screen_.events.back(), "show kov is using Notes · Clicking");
    stops_->record_stop();
    EXPECT_TRUE(stops_->is_stopped("other", std::nullopt));
}

TEST_F(BusyTest, EveryUpdateAndStopMovesTheGenerationOn) {
    const std::uint64_t start = overlay().generation();
    busy("a");
    busy("b");
    stops_->record_stop();
    EXPECT_EQ(overlay().generation(), start + 3);
}

TEST_F(BusyTest, HighlightWaitsForTheMainThreadAndItsHideDoesNot) {
    overlay().show_highlight({100, 50, 20, 10});
    ASSERT_EQ(screen_.highlights.size(), 1u);
    EXPECT_EQ(screen_.highlights[0], (ffi::Rect{100, 50, 20, 10}));
    overlay().hide_highlight();
    EXPECT_EQ(screen_.events.back(), "highlight");
    main_.drain();
    EXPECT_EQ(screen_.events.back(), "unhighlight");
}

// The threads of this process.
std::size_t thread_count() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

TEST_F(BusyTest, ABurstOfUpdatesKeepsOneCountdownThread) {
    overlay();
    const std::size_t before = thread_count();
    for (int i = 0; i < 2000; ++i) busy("Clicking");
    // One timer for all of them; a thread for each would still be waiting here.
    EXPECT_LE(thread_count(), before + 1);
    // Each update but the last replaced the countdown before it, which ended doing nothing.
    EXPECT_EQ(overlay().finished_countdowns(), 1999u);
    EXPECT_EQ(main_.drain(), 2000u);

    clock_.advance(6s);
    ASSERT_TRUE(eventually([&] { return overlay().finished_countdowns() == 2000; }));
    EXPECT_EQ(main_.drain(), 1u);
    EXPECT_EQ(screen_.events.back(), "hide");
    EXPECT_LE(thread_count(), before + 1);
}

// Updates and Stop presses at given times (seconds on the manual clock); the panel hides
// exactly six seconds after the last update that no Stop followed, and never before.
TEST(HideCountdown, HidesTheDelayAfterTheNewestUpdateUnlessAStopCame) {
    struct Step {
        double at;
        bool stop;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<double> hidden_at;
    };
    const Case cases[] = {
        {"one update", {{0, false}}, 6},
        {"updates at 0 and 3", {{0, false}, {3, false}}, 9},
        {"stop at 2", {{0, false}, {2, true}}, std::nullopt},
        {"stop at 2, update at 4", {{0, false}, {2, true}, {4, false}}, 10},
        {"updates at 0, 1 and 5.5", {{0, false}, {1, false}, {5.5, false}}, 11.5},
    };
    using Seconds = std::chrono::duration<double>;
    const auto to = [](double seconds) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Seconds(seconds));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        common::ManualClock clock;
        std::atomic<int> hides{0};
        HideCountdown countdown(clock, kPanelHideDelay, [&] { ++hides; });
        double now = 0;
        // Moves the clock to `seconds` and gives the timer time to look at it.
        const auto move_to = [&](double seconds) {
            clock.advance(to(seconds - now));
            now = seconds;
            std::this_thread::sleep_for(60ms);
        };
        for (const Step& step : c.steps) {
            move_to(step.at);
            EXPECT_EQ(hides, 0) << "hidden before " << step.at << " s";
            if (step.stop)
                countdown.advance();
            else
                countdown.start(countdown.advance());
        }
        // Not at the first update's six seconds (unless that is the newest), nor a
        // millisecond before the newest one's.
        if (c.hidden_at && *c.hidden_at > 6) {
            move_to(6);
            EXPECT_EQ(hides, 0) << "hidden at 6 s";
        }
        const double last = c.hidden_at.value_or(12);
        move_to(last - 0.001);
        EXPECT_EQ(hides, 0) << "hidden before " << last << " s";
        clock.advance(to(0.001));
        if (c.hidden_at) {
            EXPECT_TRUE(eventually([&] { return hides == 1; })) << "not hidden at " << last << " s";
        } else {
            std::this_thread::sleep_for(60ms);
            EXPECT_EQ(hides, 0);
        }
        // Every update's countdown has ended: replaced, cancelled or hiding.
        const auto updates = std::count_if(c.steps.begin(), c.steps.end(),
                                           [](const Step& step) { return !step.stop; });
        EXPECT_TRUE(eventually([&] { return countdown.finished() == std::uint64_t(updates); }));
    }
}

// The refusals left for the stand-in thread starter.
std::atomic<int> refusals_left{0};

int refusing_start(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                   void* argument) {
    if (refusals_left > 0) {
        --refusals_left;
        return EAGAIN;
    }
    return ::pthread_create(thread, attributes, body, argument);
}

TEST(HideCountdown, AnUpdateThatFindsNoThreadNeitherFailsNorLosesTheHide) {
    common::ManualClock clock;
    std::atomic<int> hides{0};
    HideCountdown countdown(
        clock, kPanelHideDelay, [&] { ++hides; }, refusing_start);
    refusals_left = 2;
    ::testing::internal::CaptureStderr();
    countdown.start(countdown.advance());
    countdown.start(countdown.advance());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(countdown.timer_running());
    // Said once, however many updates found no thread.
    EXPECT_EQ(said,
              "kov computer use: could not start the overlay countdown: Resource temporarily "
              "unavailable; trying again at the next update\n");

    // The next update starts the timer, and its countdown hides the panel.
    clock.advance(1s);
    countdown.start(countdown.advance());
    EXPECT_TRUE(countdown.timer_running());
    clock.advance(5999ms);
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(hides, 0);
    clock.advance(1ms);
    EXPECT_TRUE(eventually([&] { return hides == 1; }));
    EXPECT_EQ(countdown.finished(), 3u);
}

TEST(HideCountdown, DestroyingEndsWaitingCountdownsWithoutHiding) {
    common::ManualClock clock;
    int hides = 0;
    {
        HideCountdown countdown(clock, 6s, [&] { ++hides; });
        countdown.start(countdown.advance());
        countdown.start(countdown.generation());
    }
    EXPECT_EQ(hides, 0);
}

}  // namespace
}  // namespace computer::ui
