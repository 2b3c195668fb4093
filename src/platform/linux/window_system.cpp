// The windows of the X11 desktop for the accessibility code: the X display's windows, and
// frames as the toolkits report them, already on screen.
#include "platform/freedesktop/window_system.h"

#include "platform/linux/x11_display.h"

namespace platform::linux_desktop {

std::vector<DesktopWindow> desktop_windows() {
    std::vector<DesktopWindow> out;
    for (XWindow& w : x_windows())
        out.push_back(
            {static_cast<std::uint32_t>(w.id), w.pid, std::move(w.name), w.bounds, w.layer});
    return out;
}

pid_t focused_window_pid() {
    return x_window_pid(x_active_window());
}

bool activate_desktop_window(std::uint32_t id) {
    return x_activate_window(id);
}

computer::ffi::Point frame_origin(pid_t) {
    return {0, 0};
}

std::optional<std::string> session_unsupported() {
    if (is_wayland_session()) return std::string(kWaylandMessage);
    return std::nullopt;
}

std::string_view capture_tool_name() {
    return "nivra-x11-screencapture";
}

}  // namespace platform::linux_desktop
