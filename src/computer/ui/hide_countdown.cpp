#include "computer/ui/hide_countdown.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace computer::ui {

HideCountdown::HideCountdown(common::Clock& clock, std::chrono::nanoseconds delay,
                             std::function<void()> hide)
    : clock_(clock), delay_(delay), hide_(std::move(hide)) {}

HideCountdown::~HideCountdown() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return running_ == 0; });
}

std::uint64_t HideCountdown::advance() {
    return generation_.fetch_add(1, std::memory_order_acq_rel) + 1;
}

std::uint64_t HideCountdown::generation() const {
    return generation_.load(std::memory_order_acquire);
}

std::uint64_t HideCountdown::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void HideCountdown::start(std::uint64_t generation) {
    const common::Clock::Monotonic deadline = clock_.now() + delay_;
    {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    try {
        std::thread([this, generation, deadline] { count_down(generation, deadline); }).detach();
    } catch (const std::system_error& error) {
        // Without its countdown the panel would stay up for good; the process cannot go on
        // showing a stale activity.
        std::fprintf(stderr, "kov computer use: could not start the overlay countdown: %s\n",
                     error.what());
        std::abort();
    }
}

void HideCountdown::count_down(std::uint64_t generation, common::Clock::Monotonic deadline) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (closing_) break;
        const auto now = clock_.now();
        if (now >= deadline) break;
        changed_.wait_for(
            lock, std::min<std::chrono::nanoseconds>(deadline - now, clock_.recheck_interval()));
    }
    // A newer update or a Stop press owns the panel now.
    if (!closing_ && generation_.load(std::memory_order_acquire) == generation) {
        lock.unlock();
        hide_();
        lock.lock();
    }
    --running_;
    ++finished_;
    changed_.notify_all();
}

}  // namespace computer::ui
