// The person guard on the real clock against the desktop's idle timer: the person idle,
// the person just active or typing on, the helper's own click, and Stop pressed during the
// wait.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "computer/ffi/quartz.h"
#include "computer/mac/person_guard.h"
#include "computer/mac/pointer_input.h"
#include "computer/ui/stop_registry.h"
#include "input_desktop.h"

namespace computer::mac {
namespace {

using namespace std::chrono_literals;
using input_testing::kNotes;
using Seconds = std::chrono::duration<double>;

constexpr const char* kActive =
    "person_active: the person is using this Mac (keyboard or mouse within the last 1.5s, for "
    "6s); a foreground action would take their pointer and keyboard, so nothing was done. Do "
    "it in the background, try again later, or ask them";

// The real clock, counting the pauses of the code under test: "passes at once" is no pause at
// all, however slow the machine.
class CountingClock final : public common::Clock {
  public:
    Monotonic now() const override { return common::real_clock().now(); }
    Wall wall_now() const override { return common::real_clock().wall_now(); }
    void sleep_for(std::chrono::nanoseconds duration) override {
        ++pauses;
        common::real_clock().sleep_for(duration);
    }

    int pauses = 0;
};

// The exact polls and pauses are proven on a manual clock in person_guard_test.cpp; here the
// bounds on the real clock leave a loaded machine its margin and stay clearly apart from what
// a faulty guard would take.
class PersonGuardOnDesktop : public ::testing::Test {
  protected:
    // The guard's answer ("pass" or the message) and how long it took.
    std::pair<std::string, double> guard(std::function<bool()> stopped = [] { return false; }) {
        clock_.pauses = 0;
        auto start = std::chrono::steady_clock::now();
        common::Status status =
            person_guard(GuardSenses{std::move(stopped), ffi::seconds_since_last_input}, input_);
        double took = Seconds(std::chrono::steady_clock::now() - start).count();
        return {status ? "pass" : status.error().render(), took};
    }
    void idle(double seconds) { desktop_.verb({{"op", "idle"}, {"seconds", seconds}}); }
    void person_moves() { desktop_.verb({{"op", "move"}, {"x", 20}, {"y", 20}}); }
    void keep_typing(double seconds, double every_ms) {
        desktop_.verb({{"op", "typing"}, {"seconds", seconds}, {"every_ms", every_ms}});
    }

    test_support::ServedDesktop desktop_{input_testing::kInputScene};
    CountingClock clock_;
    InputState state_;
    InputContext input_{clock_, state_};
};

TEST_F(PersonGuardOnDesktop, LastInputLongEnoughAgoPassesAtOnce) {
    idle(1.6);
    auto [answer, took] = guard();
    EXPECT_EQ(answer, "pass");
    EXPECT_EQ(clock_.pauses, 0);
    EXPECT_LT(took, 1.0);
}

TEST_F(PersonGuardOnDesktop, RightAfterItsOwnClickTheGuardPasses) {
    idle(10);
    ASSERT_TRUE(click_at(kNotes, "left", 1, true, {400, 700}, input_));
    ASSERT_LT(ffi::seconds_since_last_input(), 1.5);  // the system counts our click as input
    auto [answer, took] = guard();
    EXPECT_EQ(answer, "pass");
    EXPECT_EQ(clock_.pauses, 0);
    // Taking our click for the person's would wait until 1.5 s after it.
    EXPECT_LT(took, 1.0);
}

TEST_F(PersonGuardOnDesktop, ThePersonsInputAfterOurClickIsNotTakenForOurs) {
    idle(10);
    ASSERT_TRUE(click_at(kNotes, "left", 1, true, {400, 700}, input_));
    std::this_thread::sleep_for(500ms);
    person_moves();
    // Waits until the person has been idle for 1.5 s.
    auto [answer, took] = guard();
    EXPECT_EQ(answer, "pass");
    EXPECT_GT(took, 1.2);
    EXPECT_LT(took, 4.5);  // a refusal comes at 6 s
}

TEST_F(PersonGuardOnDesktop, APersonWhoKeepsUsingTheMacIsRefusedAfterSixSeconds) {
    keep_typing(10, 100);
    auto [answer, took] = guard();
    EXPECT_EQ(answer, kActive);
    EXPECT_GT(took, 5.9);
    EXPECT_LT(took, 8.0);  // the typing goes on for 10 s
}

TEST_F(PersonGuardOnDesktop, ThePersonTypingOnThroughOurClickIsNotTakenForUs) {
    idle(10);
    keep_typing(2, 50);
    const auto typing_since = std::chrono::steady_clock::now();
    ASSERT_TRUE(click_at(kNotes, "left", 1, true, {400, 700}, input_));
    std::this_thread::sleep_for(500ms);
    // Our click is 0.5 s old and the person's last key much newer: the guard waits until
    // the typing has stopped for 1.5 s.
    auto [answer, took] = guard();
    const double since_typing_began =
        Seconds(std::chrono::steady_clock::now() - typing_since).count();
    EXPECT_EQ(answer, "pass");
    EXPECT_GT(took, 2.0);
    EXPECT_GT(since_typing_began, 2 + 1.5 - 0.1);
    EXPECT_LT(since_typing_began, 2 + 1.5 + 2.0);    // a refusal comes at 0.5 + 6 s
    EXPECT_EQ(desktop_.log_of("event").size(), 3u);  // the click's events alone were posted
}

TEST_F(PersonGuardOnDesktop, StopPressedDuringTheWaitEndsItWithinOnePoll) {
    const std::filesystem::path home =
        std::filesystem::path(desktop_.root()).parent_path() / "home";
    ui::StopRegistry registry(common::real_clock(), [home] { return home; });
    registry.set_current_activity("session", "turn 1");
    // The person keeps typing, so the guard cannot pass before the press however late it
    // comes.
    keep_typing(3, 100);
    std::chrono::steady_clock::time_point pressed_at;
    std::thread press([&] {
        std::this_thread::sleep_for(300ms);
        pressed_at = std::chrono::steady_clock::now();
        registry.record_stop();
    });
    auto [answer, took] = guard([&] { return registry.is_stopped("session", "turn 1"); });
    const auto ended = std::chrono::steady_clock::now();
    press.join();
    const double after_press = Seconds(ended - pressed_at).count();
    EXPECT_EQ(answer, "stopped_by_user: the person pressed Stop on their screen");
    EXPECT_GT(took, 0.29);
    // The next 200 ms poll sees the Stop; the margin is for a loaded machine, far below the
    // six seconds the guard would otherwise wait.
    EXPECT_LT(after_press, 0.2 + 0.8);
}

TEST_F(PersonGuardOnDesktop, ABackgroundActionGoesAheadWhileThePersonIsActive) {
    person_moves();
    auto start = std::chrono::steady_clock::now();
    std::uint64_t mark = desktop_.log_mark();
    ASSERT_TRUE(click_at(kNotes, "left", 1, false, {400, 700}, input_));
    // The guard would wait until the person has been idle for 1.5 s.
    EXPECT_LT(Seconds(std::chrono::steady_clock::now() - start).count(), 1.2);
    EXPECT_EQ(desktop_.log_of("event", mark).size(), 2u);
    EXPECT_LT(ffi::seconds_since_last_input(), 1.5);
}

}  // namespace
}  // namespace computer::mac
