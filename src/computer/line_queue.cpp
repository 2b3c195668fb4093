/*
 * Hands batches of lines from the reader to the request thread through a locked deque. pop takes
 * the lock only when its current batch is used up, then moves a whole batch out and serves its
 * lines without locking.
 */
#include "computer/line_queue.h"

#include <algorithm>

namespace computer::helper {

void LineBatch::add(std::string_view line) {
    // Offsets are stored rather than views, because a later append may move the buffer.
    lines.emplace_back(bytes.size(), line.size());
    bytes.append(line);
}

void LineQueue::push(LineBatch batch) {
    // pop reads the first line of a new batch unchecked, so an empty batch must not be queued.
    if (batch.empty()) return;
    bool was_empty;
    {
        std::lock_guard lock(mutex_);
        was_empty = batches_.empty();
        batches_.push_back(std::move(batch));
    }
    // The consumer waits only while the deque is empty, so adding to a non-empty one needs no
    // wake-up.
    if (was_empty) ready_.notify_one();
}

void LineQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_one();
}

LineQueue::Wait LineQueue::pop(std::string_view& line,
                               std::optional<common::Clock::Monotonic> deadline,
                               const common::Clock& clock) {
    if (next_ >= current_.lines.size()) {
        std::unique_lock lock(mutex_);
        auto ready = [&] { return !batches_.empty() || closed_; };
        if (!deadline) {
            ready_.wait(lock, ready);
        } else {
            while (!ready()) {
                auto now = clock.now();
                if (now >= *deadline) return Wait::timed_out;
                // Each wait is cut to the recheck interval, so the deadline is judged by the given
                // clock.
                ready_.wait_for(lock, std::min<std::chrono::nanoseconds>(*deadline - now,
                                                                         clock.recheck_interval()));
            }
        }
        if (batches_.empty()) return Wait::disconnected;
        current_ = std::move(batches_.front());
        batches_.pop_front();
        next_ = 0;
    }
    auto [start, length] = current_.lines[next_++];
    line = std::string_view(current_.bytes).substr(start, length);
    return Wait::line;
}

}  // namespace computer::helper
