// What the accessibility code needs from whatever shows the windows (the X server on an X11
// desktop, the compositor on a Wayland one): the application windows front to back, the
// focused one, activating one, and where an application's reported frames start on screen;
// and which capture tool takes its pictures.
// Each Linux platform implements these once; any thread may call them. Private to the Linux
// platforms.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "computer/ffi/geometry.h"

namespace platform::linux_desktop {

struct DesktopWindow {
    std::uint32_t id = 0;
    pid_t pid = 0;
    std::string title;
    computer::ffi::Rect bounds;  // on screen, the application's own content
    int layer = 0;               // 0 for application windows, as a Mac's window list says
};

// The windows on screen, front to back.
std::vector<DesktopWindow> desktop_windows();

// The process of the window that has the focus; 0 when there is none.
pid_t focused_window_pid();

// Raises `id` and gives it the focus.
bool activate_desktop_window(std::uint32_t id);

// What to add to a position that the application `pid` reports to make it a point on screen:
// nothing where toolkits report screen coordinates, the origin of the application's front
// window where they report positions within their window.
computer::ffi::Point frame_origin(pid_t pid);

// Why the accessibility bus cannot be used in this session, when it cannot.
std::optional<std::string> session_unsupported();

// The file name of the platform's own screen capture tool, built with the helper.
std::string_view capture_tool_name();

}  // namespace platform::linux_desktop
