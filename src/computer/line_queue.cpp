#include "computer/line_queue.h"

#include <algorithm>

namespace computer::helper {

void LineQueue::push(std::string line) {
    bool was_empty;
    {
        std::lock_guard lock(mutex_);
        was_empty = lines_.empty();
        lines_.push_back(std::move(line));
    }
    if (was_empty) ready_.notify_one();
}

void LineQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_one();
}

LineQueue::Wait LineQueue::pop(std::string& line, std::optional<common::Clock::Monotonic> deadline,
                               const common::Clock& clock) {
    constexpr auto kLongestSlice = std::chrono::milliseconds(200);
    if (taken_.empty()) {
        std::unique_lock lock(mutex_);
        auto ready = [&] { return !lines_.empty() || closed_; };
        if (!deadline) {
            ready_.wait(lock, ready);
        } else {
            while (!ready()) {
                auto now = clock.now();
                if (now >= *deadline) return Wait::timed_out;
                ready_.wait_for(lock, std::min<std::chrono::nanoseconds>(*deadline - now, kLongestSlice));
            }
        }
        if (lines_.empty()) return Wait::disconnected;
        taken_.swap(lines_);
    }
    line = std::move(taken_.front());
    taken_.pop_front();
    return Wait::line;
}

}  // namespace computer::helper
