/*
 * Keeps at most one pending deadline and one lazily started thread that waits for it, then runs
 * the hide callback if the generation is still the one the countdown was given. A caller takes a
 * number from `advance` and passes it to `start`; any later `advance` makes that countdown end
 * without hiding. The generation is atomic and moves without the mutex, which guards the pending
 * countdown, the flags and the thread handle.
 */
#include "computer/ui/hide_countdown.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace computer::ui {

namespace {

// The timer only waits and compares; a small stack keeps it light.
constexpr std::size_t kTimerStack = 64 * 1024;

}  // namespace

HideCountdown::HideCountdown(common::Clock& clock, std::chrono::nanoseconds delay,
                             std::function<void()> hide, ThreadStarter start_thread)
    : clock_(clock), delay_(delay), hide_(std::move(hide)), start_thread_(start_thread) {}

HideCountdown::~HideCountdown() {
    bool timer_started;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the timer cannot miss it between testing the flag and
        // starting to wait.
        closing_ = true;
        timer_started = timer_started_;
    }
    wake_.notify_all();
    // Joined with the mutex released, because the timer needs it to wake up, see the flag and
    // leave.
    if (timer_started) pthread_join(timer_, nullptr);
}

std::uint64_t HideCountdown::advance() {
    // `fetch_add` returns the value before the addition, so the first call returns 1.
    return generation_.fetch_add(1, std::memory_order_acq_rel) + 1;
}

std::uint64_t HideCountdown::generation() const {
    return generation_.load(std::memory_order_acquire);
}

std::uint64_t HideCountdown::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool HideCountdown::timer_running() const {
    std::lock_guard lock(mutex_);
    return timer_started_;
}

void HideCountdown::start(std::uint64_t generation) {
    {
        std::lock_guard lock(mutex_);
        // The replaced countdown could only have found a newer generation at its end.
        if (pending_) ++finished_;
        // The delay is counted anew: with 6 seconds, starts at 0 and 4 give one deadline at 10,
        // not one at 6.
        pending_ = Countdown{generation, clock_.now() + delay_};
        ensure_timer();
    }
    wake_.notify_all();
}

void HideCountdown::ensure_timer() {
    if (timer_started_) return;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kTimerStack);
    const int failed = start_thread_(&timer_, &attributes, timer_body, this);
    pthread_attr_destroy(&attributes);
    if (failed == 0) {
        timer_started_ = true;
        return;
    }
    // The countdown stays pending for the next update's try; until then the panel stays up.
    if (!refusal_reported_) {
        refusal_reported_ = true;
        std::fprintf(stderr,
                     "kov computer use: could not start the overlay countdown: %s; trying again "
                     "at the next update\n",
                     std::strerror(failed));
    }
}

void* HideCountdown::timer_body(void* countdown) {
    static_cast<HideCountdown*>(countdown)->run_timer();
    return nullptr;
}

void HideCountdown::run_timer() {
    std::unique_lock lock(mutex_);
    while (!closing_) {
        if (!pending_) {
            wake_.wait(lock);
            continue;
        }
        const auto now = clock_.now();
        if (now < pending_->deadline) {
            // Waking proves nothing by itself. The loop goes back to read the flag, the pending
            // countdown and the clock again, since the deadline may have been replaced during the
            // wait.
            wake_.wait_for(lock, std::min<std::chrono::nanoseconds>(pending_->deadline - now,
                                                                    clock_.recheck_interval()));
            continue;
        }
        const std::uint64_t generation = pending_->generation;
        // Cleared before the mutex is released for the hide. A `start` arriving during the hide
        // can then store its countdown without this one erasing it.
        pending_.reset();
        // A newer update or a Stop press owns the panel now.
        if (generation_.load(std::memory_order_acquire) == generation) {
            // The callback runs unlocked so that `start` and the readers are not held up by it.
            lock.unlock();
            hide_();
            lock.lock();
        }
        // Counted after the callback has returned, and also when a newer generation kept it from
        // running.
        ++finished_;
    }
}

}  // namespace computer::ui
