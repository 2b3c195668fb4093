// The application object on the Linux desktop (the main queue and its event loop are
// platform/portable/main_queue.cpp; running applications are
// platform/freedesktop/running_application.cpp). Screens come from the X display.
#include "computer/ffi/appkit.h"

#include <cstdio>
#include <cstdlib>

#include "platform/freedesktop/atspi_bus.h"
#include "platform/linux/window_picture.h"
#include "platform/linux/x11_display.h"

namespace computer::ffi {

void make_accessory_application() {
    // The helper has no window of its own beyond its overlay; what it needs is the display,
    // and a person starting it in the wrong kind of session is told so at once.
    if (platform::linux_desktop::is_wayland_session()) {
        std::fprintf(stderr, "%s\n", platform::linux_desktop::kWaylandMessage);
    } else if (!platform::linux_desktop::x_display()) {
        std::fprintf(stderr, "cannot open the X display (DISPLAY is \"%s\")\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    } else {
        // From the start, so that every window's content is in its pixmap by the time its
        // picture is taken.
        platform::linux_desktop::redirect_windows_offscreen();
    }
    if (!platform::linux_desktop::session_bus_address_known())
        std::fprintf(stderr, "%s\n", platform::linux_desktop::kNoSessionBusMessage);
}

std::vector<Screen> screens() {
    std::optional<Size> size = platform::linux_desktop::x_screen_size();
    if (!size) return {};
    // One X screen; AppKit coordinates put its origin at the bottom left, which for the one
    // screen is the same rectangle.
    Rect frame{0, 0, size->width, size->height};
    return {Screen{frame, frame, 1.0}};
}

}  // namespace computer::ffi
