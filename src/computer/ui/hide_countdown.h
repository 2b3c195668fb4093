// The status panel's automatic hide: a generation counter that every overlay update and
// every press of Stop moves on, and one short-lived thread per update that hides the panel
// a fixed delay later unless the generation has moved on meanwhile.
//
// `advance`, `generation` and `start` return at once on any thread (`start` only launches
// the thread; failing to launch one is fatal). The hide runs on the countdown's own thread.
// A countdown waits on the given clock, looking at it again every `recheck_interval`, so a
// manual clock drives it in tests. Destroying the object wakes the countdowns still waiting
// and waits for them to end without hiding; the clock and the hide must outlive it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "common/clock.h"

namespace computer::ui {

inline constexpr std::chrono::seconds kPanelHideDelay{6};

class HideCountdown {
  public:
    HideCountdown(common::Clock& clock, std::chrono::nanoseconds delay, std::function<void()> hide);
    ~HideCountdown();
    HideCountdown(const HideCountdown&) = delete;
    HideCountdown& operator=(const HideCountdown&) = delete;

    // A new generation: every pending countdown will do nothing. Returns the new value.
    std::uint64_t advance();
    std::uint64_t generation() const;

    // Starts the countdown of `generation` from now.
    void start(std::uint64_t generation);

    // How many countdowns have ended, hidden or not.
    std::uint64_t finished() const;

  private:
    static void* thread_body(void* start);
    void count_down(std::uint64_t generation, common::Clock::Monotonic deadline);

    common::Clock& clock_;
    const std::chrono::nanoseconds delay_;
    const std::function<void()> hide_;
    std::atomic<std::uint64_t> generation_{0};

    mutable std::mutex mutex_;
    // Countdowns wait on `wake_`, which only closing signals; the destructor waits on
    // `ended_`. Kept apart so that a countdown ending never wakes the others.
    std::condition_variable wake_;
    std::condition_variable ended_;
    bool closing_ = false;
    std::uint64_t running_ = 0;
    std::uint64_t finished_ = 0;
};

}  // namespace computer::ui
