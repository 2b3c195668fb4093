// The application object and main dispatch queue, as this build provides them: a queue of
// blocks served by the main thread's event loop.
#include "computer/ffi/appkit.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/sim/embedded_desktop.h"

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

}  // namespace

void make_accessory_application() {
    platform::sim::ensure_desktop();
}

void run_application() {
    MainQueue& queue = main_queue();
    for (;;) {
        std::function<void()> block;
        {
            std::unique_lock lock(queue.mutex);
            queue.ready.wait(lock, [&] { return !queue.blocks.empty(); });
            block = std::move(queue.blocks.front());
            queue.blocks.pop_front();
        }
        block();
    }
}

void serve_main_queue_until(std::chrono::steady_clock::time_point deadline) {
    MainQueue& queue = main_queue();
    for (;;) {
        std::function<void()> block;
        {
            std::unique_lock lock(queue.mutex);
            if (!queue.ready.wait_until(lock, deadline, [&] { return !queue.blocks.empty(); }))
                return;
            block = std::move(queue.blocks.front());
            queue.blocks.pop_front();
        }
        block();
    }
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
