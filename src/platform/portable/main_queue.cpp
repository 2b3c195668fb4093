// The main dispatch queue: blocks served in order by the main thread's event loop.
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "computer/ffi/appkit.h"

namespace computer::ffi {

namespace {

struct MainQueue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> blocks;
};

MainQueue& main_queue() {
    static MainQueue queue;
    return queue;
}

// Waits for the next block and takes it; nothing when `deadline` (if given) passes first.
std::optional<std::function<void()>> next_block(
    std::optional<std::chrono::steady_clock::time_point> deadline) {
    MainQueue& queue = main_queue();
    std::unique_lock lock(queue.mutex);
    auto queued = [&] { return !queue.blocks.empty(); };
    if (!deadline) {
        queue.ready.wait(lock, queued);
    } else if (!queue.ready.wait_until(lock, *deadline, queued)) {
        return std::nullopt;
    }
    std::function<void()> block = std::move(queue.blocks.front());
    queue.blocks.pop_front();
    return block;
}

}  // namespace

void run_application() {
    for (;;) (*next_block(std::nullopt))();
}

void serve_main_queue_until(std::chrono::steady_clock::time_point deadline) {
    while (std::optional<std::function<void()>> block = next_block(deadline)) (*block)();
}

void main_queue_async(std::function<void()> block) {
    MainQueue& queue = main_queue();
    {
        std::lock_guard lock(queue.mutex);
        queue.blocks.push_back(std::move(block));
    }
    queue.ready.notify_one();
}

void main_queue_sync(const std::function<void()>& block) {
    if (is_main_thread()) {
        block();
        return;
    }
    std::mutex done_mutex;
    std::condition_variable done_signal;
    bool done = false;
    main_queue_async([&] {
        block();
        std::lock_guard lock(done_mutex);
        done = true;
        done_signal.notify_one();
    });
    std::unique_lock lock(done_mutex);
    done_signal.wait(lock, [&] { return done; });
}

bool is_main_thread() {
    return ::syscall(SYS_gettid) == ::getpid();
}

}  // namespace computer::ffi
