// The windows of a sway desktop for the accessibility code, from sway's IPC (the kept list
// of window_list.h).
#include "platform/freedesktop/window_system.h"

#include "platform/wayland/session.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/window_list.h"

namespace platform::linux_desktop {

namespace {

using platform::wayland::SwayWindow;

std::vector<SwayWindow> windows() {
    return platform::wayland::current_windows();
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

std::string_view capture_tool_name() {
    return "nivra-wayland-screencapture";
}

}  // namespace platform::linux_desktop
