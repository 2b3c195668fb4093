#include "computer/ui/hide_countdown.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace computer::ui {

HideCountdown::HideCountdown(common::Clock& clock, std::chrono::nanoseconds delay,
                             std::function<void()> hide)
    : clock_(clock), delay_(delay), hide_(std::move(hide)) {}

HideCountdown::~HideCountdown() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    wake_.notify_all();
    ended_.wait(lock, [&] { return running_ == 0; });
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

namespace {

struct CountdownStart {
    HideCountdown* countdown;
    std::uint64_t generation;
    common::Clock::Monotonic deadline;
};

// A countdown only waits and compares; a small stack keeps starting one cheap.
constexpr std::size_t kCountdownStack = 64 * 1024;

}  // namespace

void* HideCountdown::thread_body(void* start) {
    std::unique_ptr<CountdownStart> owned(static_cast<CountdownStart*>(start));
    owned->countdown->count_down(owned->generation, owned->deadline);
    return nullptr;
}

void HideCountdown::start(std::uint64_t generation) {
    auto start =
        std::make_unique<CountdownStart>(CountdownStart{this, generation, clock_.now() + delay_});
    {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kCountdownStack);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int failed = pthread_create(&thread, &attributes, thread_body, start.get());
    pthread_attr_destroy(&attributes);
    if (failed != 0) {
        // Without its countdown the panel would stay up for good, showing a stale activity.
        std::fprintf(stderr, "kov computer use: could not start the overlay countdown: %s\n",
                     std::strerror(failed));
        std::abort();
    }
    (void)start.release();  // the thread owns it now
}

void HideCountdown::count_down(std::uint64_t generation, common::Clock::Monotonic deadline) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (closing_) break;
        const auto now = clock_.now();
        if (now >= deadline) break;
        wake_.wait_for(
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
    if (closing_) ended_.notify_all();
}

}  // namespace computer::ui
