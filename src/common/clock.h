// The one source of time for the helper's logic.
//
// Every rule with a long wait (the idle deadline, Stop expiry, guard timeouts, fixed pauses)
// asks a `Clock`, so tests can run those rules on a `ManualClock` instead of waiting.
// `real_clock()` is what the product uses. Clocks are safe to use from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace common {

class Clock {
  public:
    using Monotonic = std::chrono::steady_clock::time_point;
    using Wall = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;
    virtual Monotonic now() const = 0;
    virtual Wall wall_now() const = 0;
    virtual void sleep_for(std::chrono::nanoseconds duration) = 0;

    // How long a thread waiting for a deadline on this clock may block before it reads the
    // clock again. The real clock moves by itself, so a waiter can sleep until the deadline;
    // a manual clock moves when a test says so, and waiters must look again soon.
    virtual std::chrono::nanoseconds recheck_interval() const {
        return std::chrono::nanoseconds::max();
    }
};

// The process's real clocks.
Clock& real_clock();

// A clock that moves only when told. `sleep_for` advances it by the duration at once, so
// code that pauses runs instantly and deterministically under test.
class ManualClock final : public Clock {
  public:
    ManualClock();

    Monotonic now() const override;
    Wall wall_now() const override;
    void sleep_for(std::chrono::nanoseconds duration) override { advance(duration); }
    std::chrono::nanoseconds recheck_interval() const override {
        return std::chrono::milliseconds(20);
    }

    void advance(std::chrono::nanoseconds duration);
    void set_wall(Wall wall);

    // How many times `now()` was read: a test waits for the code under test to have read the
    // clock (computed its deadline) before it moves the clock.
    std::uint64_t reads() const;

  private:
    mutable std::mutex mutex_;
    mutable std::uint64_t reads_ = 0;
    Monotonic monotonic_;
    Wall wall_;
};

}  // namespace common
