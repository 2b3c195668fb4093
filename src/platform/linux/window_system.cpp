// The windows of the X11 desktop for the accessibility code: the X display's windows, and
// frames as the toolkits report them, already on screen but for GTK 4's, which are within
// their window.
#include "platform/freedesktop/window_system.h"

#include "platform/freedesktop/atspi_apps.h"
#include "platform/freedesktop/atspi_object.h"
#include "platform/linux/window_origin.h"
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

computer::ffi::Point frame_origin(pid_t pid) {
    if (!places_elements_in_window(bus_name_of_pid(pid))) return {0, 0};
    std::optional<std::array<std::int32_t, 2>> origin = window_content_origin(pid);
    if (!origin) return {0, 0};
    return {static_cast<double>((*origin)[0]), static_cast<double>((*origin)[1])};
}

std::optional<std::string> session_unsupported() {
    if (is_wayland_session()) return std::string(kWaylandMessage);
    return std::nullopt;
}

std::string_view capture_tool_name() {
    return "nivra-x11-screencapture";
}

}  // namespace platform::linux_desktop
