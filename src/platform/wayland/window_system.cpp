// The windows of a sway desktop for the accessibility code, from sway's IPC. The list is read
// again at most every 100 ms: a walk converts every element's frame with it, and a window
// moved within that time is a race the person's own moves make anyway.
#include "platform/freedesktop/window_system.h"

#include <chrono>
#include <mutex>

#include "platform/wayland/session.h"
#include "platform/wayland/sway_ipc.h"

namespace platform::linux_desktop {

namespace {

using platform::wayland::SwayWindow;

constexpr auto kListLife = std::chrono::milliseconds(100);

std::vector<SwayWindow> windows() {
    static std::mutex mutex;
    static std::vector<SwayWindow> cached;
    static std::chrono::steady_clock::time_point read_at;
    std::lock_guard lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    if (read_at == std::chrono::steady_clock::time_point() || now - read_at >= kListLife) {
        auto list = platform::wayland::sway_windows();
        cached = list ? std::move(*list) : std::vector<SwayWindow>{};
        read_at = now;
    }
    return cached;
}

}  // namespace

std::vector<DesktopWindow> desktop_windows() {
    std::vector<DesktopWindow> out;
    for (const SwayWindow& w : windows()) out.push_back({w.id, w.pid, w.title, w.content, 0});
    return out;
}

pid_t focused_window_pid() {
    for (const SwayWindow& w : windows())
        if (w.focused) return w.pid;
    return 0;
}

bool activate_desktop_window(std::uint32_t id) {
    return platform::wayland::sway_command("[con_id=" + std::to_string(id) + "] focus").has_value();
}

computer::ffi::Point frame_origin(pid_t pid) {
    for (const SwayWindow& w : windows())
        if (w.pid == pid) return {w.content.x, w.content.y};
    return {0, 0};
}

std::optional<std::string> session_unsupported() {
    return platform::wayland::unsupported_session();
}

}  // namespace platform::linux_desktop
