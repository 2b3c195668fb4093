#include "platform/wayland/window_list.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace platform::wayland {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kUnwatchedLife = std::chrono::milliseconds(100);
constexpr auto kOutputsLife = std::chrono::seconds(1);

struct WindowList {
    std::mutex mutex;
    std::vector<SwayWindow> windows;
    bool read = false;
    Clock::time_point read_at;
    std::atomic<unsigned> changes{0};
    unsigned read_changes = 0;
    std::atomic<bool> watching{false};
};

WindowList& list() {
    static WindowList* l = [] {
        auto* made = new WindowList;
        made->watching = true;
        std::thread([made] {
            watch_sway_changes([made] { ++made->changes; });
            made->watching = false;
        }).detach();
        return made;
    }();
    return *l;
}

bool stale(const WindowList& l) {
    if (!l.read) return true;
    if (l.watching) return l.changes != l.read_changes;
    return Clock::now() - l.read_at >= kUnwatchedLife;
}

}  // namespace

std::vector<SwayWindow> current_windows() {
    WindowList& l = list();
    std::lock_guard lock(l.mutex);
    if (stale(l)) {
        // A change that arrives while reading makes the next call read again.
        const unsigned changes = l.changes;
        auto windows = sway_windows();
        l.windows = windows ? std::move(*windows) : std::vector<SwayWindow>{};
        l.read = windows.has_value();
        l.read_at = Clock::now();
        l.read_changes = changes;
    }
    return l.windows;
}

std::vector<SwayOutput> current_outputs() {
    static std::mutex mutex;
    static std::vector<SwayOutput> outputs;
    static std::optional<Clock::time_point> read_at;
    std::lock_guard lock(mutex);
    if (!read_at || Clock::now() - *read_at >= kOutputsLife) {
        auto read = sway_outputs();
        outputs = read ? std::move(*read) : std::vector<SwayOutput>{};
        read_at = read ? std::optional(Clock::now()) : std::nullopt;
    }
    return outputs;
}

}  // namespace platform::wayland
