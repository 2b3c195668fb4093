// The status panel's automatic hide: a generation counter that every overlay update and
// every press of Stop moves on, and one countdown per process, kept by a single timer thread,
// that hides the panel a fixed delay after the newest update unless the generation has moved
// on meanwhile.
//
// `advance`, `generation` and `start` return at once on any thread and never fail. A newer
// `start` replaces the pending countdown, which ends there without hiding, so a burst of
// updates costs one thread and one deadline however long it is. The timer thread starts with
// the first countdown; should the system refuse it a thread (a process limit), no update
// fails: that is said once on standard error, the countdown stays pending, and every later
// `start` tries again, so the panel hides the delay after the first update that finds a
// thread. The hide runs on the timer thread. The timer waits on the given clock, looking at it
// again every `recheck_interval`, so a manual clock drives it in tests. Destroying the object ends
// the pending countdown without hiding and joins the timer; the clock and the hide must outlive it.
// The process's own countdown is never destroyed: its timer ends with the process.
#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "common/clock.h"

namespace computer::ui {

inline constexpr std::chrono::seconds kPanelHideDelay{6};

// How the timer thread is started: `pthread_create`, or in tests a stand-in that refuses.
using ThreadStarter = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

class HideCountdown {
  public:
    HideCountdown(common::Clock& clock, std::chrono::nanoseconds delay, std::function<void()> hide,
                  ThreadStarter start_thread = ::pthread_create);
    ~HideCountdown();
    HideCountdown(const HideCountdown&) = delete;
    HideCountdown& operator=(const HideCountdown&) = delete;

    // A new generation: the pending countdown will do nothing. Returns the new value.
    std::uint64_t advance();
    std::uint64_t generation() const;

    // Starts the countdown of `generation` from now, in place of the pending one.
    void start(std::uint64_t generation);

    // How many countdowns have ended, hidden, replaced or not.
    std::uint64_t finished() const;
    // Whether the timer thread runs (for tests).
    bool timer_running() const;

  private:
    struct Countdown {
        std::uint64_t generation = 0;
        common::Clock::Monotonic deadline;
    };

    static void* timer_body(void* countdown);
    // REQUIRES: `mutex_` held. Starts the timer thread unless it runs.
    void ensure_timer();
    void run_timer();

    common::Clock& clock_;
    const std::chrono::nanoseconds delay_;
    const std::function<void()> hide_;
    const ThreadStarter start_thread_;
    std::atomic<std::uint64_t> generation_{0};

    mutable std::mutex mutex_;  // guards the members below
    std::condition_variable wake_;
    std::optional<Countdown> pending_;
    bool closing_ = false;
    bool timer_started_ = false;
    bool refusal_reported_ = false;
    pthread_t timer_{};
    std::uint64_t finished_ = 0;
};

}  // namespace computer::ui
