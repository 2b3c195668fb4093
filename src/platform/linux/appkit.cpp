// The application object and main dispatch queue on the Linux desktop: a queue of blocks
// served by the main thread's event loop. Screens and running applications come from the X
// display.
#include "computer/ffi/appkit.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include <cstdio>
#include <filesystem>

#include "platform/linux/x11_display.h"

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
    // The helper has no window of its own beyond its overlay; what it needs is the display,
    // and a person starting it in the wrong kind of session is told so at once.
    if (platform::linux_desktop::is_wayland_session()) {
        std::fprintf(stderr, "%s\n", platform::linux_desktop::kWaylandMessage);
    } else if (!platform::linux_desktop::x_display()) {
        std::fprintf(stderr, "cannot open the X display (DISPLAY is \"%s\")\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    }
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

std::vector<Screen> screens() {
    std::optional<Size> size = platform::linux_desktop::x_screen_size();
    if (!size) return {};
    // One X screen; AppKit coordinates put its origin at the bottom left, which for the one
    // screen is the same rectangle.
    Rect frame{0, 0, size->width, size->height};
    return {Screen{frame, frame, 1.0}};
}

std::optional<Screen> main_screen() {
    std::vector<Screen> all = screens();
    if (all.empty()) return std::nullopt;
    return all.front();
}

std::optional<RunningApplication> RunningApplication::with_pid(pid_t pid) {
    std::error_code ec;
    if (pid <= 0 || !std::filesystem::exists("/proc/" + std::to_string(pid), ec))
        return std::nullopt;
    return RunningApplication(pid);
}

bool RunningApplication::activate(std::uint32_t) const {
    using namespace platform::linux_desktop;
    for (const XWindow& window : x_windows()) {
        if (window.pid == pid_ && window.layer == 0) return x_activate_window(window.id);
    }
    return false;
}

bool RunningApplication::is_active() const {
    using namespace platform::linux_desktop;
    return x_window_pid(x_active_window()) == pid_;
}

}  // namespace computer::ffi
