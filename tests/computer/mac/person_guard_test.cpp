// The person guard on a manual clock, with the idle timer and the Stop check scripted: when
// it passes, how long it waits, and what it answers.
#include "computer/mac/person_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;
using computer::mac::GuardSenses;
using computer::mac::InputContext;
using computer::mac::InputState;

constexpr const char* kActive =
    "person_active: the person is using this Mac (keyboard or mouse within the last 1.5s, for "
    "6s); a foreground action would take their pointer and keyboard, so nothing was done. Do "
    "it in the background, try again later, or ask them";
constexpr const char* kStopped = "stopped_by_user: the person pressed Stop on their screen";

class PersonGuard : public ::testing::Test {
  protected:
    // Runs the guard; `idle` gets the seconds waited so far.
    std::string run(
        std::function<double(double waited)> idle,
        std::function<bool(double waited)> stopped = [](double) { return false; }) {
        start_ = clock_.now();
        GuardSenses senses{[&] { return stopped(waited()); }, [&] { return idle(waited()); }};
        common::Status status = computer::mac::person_guard(senses, InputContext{clock_, state_});
        return status ? "pass" : status.error().render();
    }
    double waited() const { return std::chrono::duration<double>(clock_.now() - start_).count(); }

    common::ManualClock clock_;
    InputState state_;
    common::Clock::Monotonic start_;
};

TEST_F(PersonGuard, PassesAtOnceWhenThePersonHasBeenIdleLongEnough) {
    EXPECT_EQ(run([](double) { return 1.6; }), "pass");
    EXPECT_EQ(waited(), 0.0);
    EXPECT_EQ(run([](double) { return 1.5; }), "pass");
    EXPECT_EQ(waited(), 0.0);
}

TEST_F(PersonGuard, WaitsInPollsUntilThePersonStops) {
    // The person's last input was 0.5 s before the guard began.
    EXPECT_EQ(run([](double waited) { return 0.5 + waited; }), "pass");
    EXPECT_DOUBLE_EQ(waited(), 1.0);  // five polls of 200 ms
}

TEST_F(PersonGuard, RefusesAfterSixSecondsOfContinuousInput) {
    EXPECT_EQ(run([](double) { return 0.05; }), kActive);
    EXPECT_DOUBLE_EQ(waited(), 6.0);
}

TEST_F(PersonGuard, StopIsCheckedFirstAndEndsTheWaitWithinOnePoll) {
    EXPECT_EQ(run([](double) { return 100.0; }, [](double) { return true; }), kStopped);
    EXPECT_EQ(waited(), 0.0);
    // Pressed 0.9 s into the wait: seen at the next pass, 1.0 s in.
    EXPECT_EQ(run([](double) { return 0.0; }, [](double waited) { return waited >= 0.9; }),
              kStopped);
    EXPECT_DOUBLE_EQ(waited(), 1.0);
}

TEST_F(PersonGuard, RecentInputWithinToleranceOfOurOwnPostIsOurs) {
    struct Case {
        double posted_ago;  // seconds since this process's last foreground post
        double idle;
        bool passes_at_once;
    };
    for (Case c : {Case{0.10, 0.10, true}, Case{0.30, 0.05, true}, Case{0.55, 0.20, false},
                   Case{0.90, 0.10, false}}) {
        SCOPED_TRACE(testing::Message() << c.posted_ago << " / " << c.idle);
        state_.set_last_posted_at(clock_.now() -
                                  std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::duration<double>(c.posted_ago)));
        // After the first poll the person is gone: a refused first pass shows as a wait.
        run([&](double waited) { return waited == 0 ? c.idle : 2.0; });
        EXPECT_EQ(waited() == 0.0, c.passes_at_once);
    }
}

TEST_F(PersonGuard, WithoutAnyOwnPostRecentInputIsThePersons) {
    EXPECT_EQ(run([](double waited) { return waited == 0 ? 0.0 : 2.0; }), "pass");
    EXPECT_DOUBLE_EQ(waited(), 0.2);
}

}  // namespace
