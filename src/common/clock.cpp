/*
 * Implements a clock that forwards to the standard library and a hand-moved one whose two times
 * and read count share one mutex.
 */
#include "common/clock.h"

#include <thread>

namespace common {

namespace {

class RealClock final : public Clock {
  public:
    Monotonic now() const override { return std::chrono::steady_clock::now(); }
    Wall wall_now() const override { return std::chrono::system_clock::now(); }
    void sleep_for(std::chrono::nanoseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
};

}  // namespace

Clock& real_clock() {
    // Built on first use; the language makes that initialization thread-safe.
    static RealClock clock;
    return clock;
}

// Fixed starting points make runs repeatable: one hour after the steady epoch, and 18250 days
// after 1970, which is 20 December 2019.
ManualClock::ManualClock()
    : monotonic_(std::chrono::steady_clock::time_point{} + std::chrono::hours(1)),
      wall_(std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50)) {}

Clock::Monotonic ManualClock::now() const {
    std::lock_guard lock(mutex_);
    // Counted under the same lock as the read, so an advance made after seeing the new count
    // cannot affect the time already returned.
    ++reads_;
    return monotonic_;
}

std::uint64_t ManualClock::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

Clock::Wall ManualClock::wall_now() const {
    std::lock_guard lock(mutex_);
    return wall_;
}

void ManualClock::advance(std::chrono::nanoseconds duration) {
    std::lock_guard lock(mutex_);
    monotonic_ += duration;
    wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(duration);
}

void ManualClock::set_wall(Wall wall) {
    // Leaves the monotonic time alone, so a wall clock jump moves no deadline.
    std::lock_guard lock(mutex_);
    wall_ = wall;
}

}  // namespace common
