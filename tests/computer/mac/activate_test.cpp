// The timing rules of `activate_app` on a manual clock, against a platform fake whose
// application comes forward when told.
#include "computer/mac/activate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace computer::mac {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// An application that becomes active at a given time after the AppKit request, or only once
// `open` asks it, or never.
class FakeActivation final : public ActivationPlatform {
  public:
    explicit FakeActivation(common::ManualClock& clock) : clock_(clock), start_(clock.now()) {}

    bool active_at_start = false;
    std::optional<Ms> comes_forward_after;  // measured from the AppKit request
    bool comes_forward_on_open = false;
    Ms open_takes{0};

    std::vector<std::string> calls;
    std::optional<Ms> open_ran_at;

    bool is_frontmost(pid_t) override {
        if (active_at_start || opened_) return true;
        return requested_at_ && comes_forward_after &&
               clock_.now() - *requested_at_ >= *comes_forward_after;
    }
    void activate_with_appkit(pid_t) override {
        calls.push_back("appkit");
        requested_at_ = clock_.now();
    }
    void set_frontmost(pid_t) override { calls.push_back("frontmost"); }
    void raise_window(ffi::CfRef, bool make_main) override {
        calls.push_back(make_main ? "raise+main" : "raise");
    }
    void open_bundle(const std::string& bundle_id) override {
        calls.push_back("open " + bundle_id);
        open_ran_at = elapsed();
        clock_.advance(open_takes);
        if (comes_forward_on_open) opened_ = true;
    }

    Ms elapsed() const { return std::chrono::duration_cast<Ms>(clock_.now() - start_); }

  private:
    common::ManualClock& clock_;
    common::Clock::Monotonic start_;
    std::optional<common::Clock::Monotonic> requested_at_;
    bool opened_ = false;
};

const AppInfo kApp{"Notes", "com.example.notes", {"Notes"}, 501};

ffi::Cf some_window() {
    return ffi::make_cf_string("window");
}

TEST(ActivateApp, AnActiveApplicationOnlyHasItsWindowRaised) {
    common::ManualClock clock;
    FakeActivation platform(clock);
    platform.active_at_start = true;
    activate_app(kApp, some_window().get(), platform, clock);
    EXPECT_EQ(platform.calls, std::vector<std::string>{"raise"});
    EXPECT_EQ(platform.elapsed(), 0ms);

    FakeActivation without_window(clock);
    without_window.active_at_start = true;
    activate_app(kApp, nullptr, without_window, clock);
    EXPECT_TRUE(without_window.calls.empty());
}

TEST(ActivateApp, WaitsForASlowActivationWithoutTheFallback) {
    common::ManualClock clock;
    FakeActivation platform(clock);
    platform.comes_forward_after = 150ms;
    activate_app(kApp, some_window().get(), platform, clock);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"appkit", "frontmost", "raise+main"}));
    // Seen on the first poll at or after 150 ms (every 25 ms), then 40 ms to settle.
    EXPECT_EQ(platform.elapsed(), 190ms);
}

TEST(ActivateApp, OpenRunsOnceAbout220MsInAndCanBringTheAppForward) {
    common::ManualClock clock;
    FakeActivation platform(clock);
    platform.comes_forward_on_open = true;
    platform.open_takes = 30ms;
    activate_app(kApp, nullptr, platform, clock);
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"appkit", "frontmost", "open com.example.notes"}));
    // The first poll with less than 280 ms left is at 225 ms.
    EXPECT_EQ(platform.open_ran_at, 225ms);
    // Open took 30 ms, one poll pause, then the settle.
    EXPECT_EQ(platform.elapsed(), 225ms + 30ms + 25ms + 40ms);
}

TEST(ActivateApp, GivesUpAtTheDeadline) {
    common::ManualClock clock;
    FakeActivation platform(clock);
    platform.open_takes = 100ms;
    activate_app(kApp, some_window().get(), platform, clock);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"appkit", "frontmost", "raise+main",
                                                        "open com.example.notes"}));
    EXPECT_EQ(platform.elapsed(), 500ms);
}

}  // namespace
}  // namespace computer::mac
