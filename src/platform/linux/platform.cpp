// Whether the X11 desktop is there: a Wayland session cannot be driven at all, and without a
// display every operation would fail with a misleading accessibility or window error.
#include "computer/ffi/platform.h"

#include <cstdlib>
#include <string>

#include "platform/linux/x11_display.h"

namespace computer::ffi {

std::optional<std::string> platform_unavailable() {
    if (platform::linux_desktop::is_wayland_session())
        return std::string(platform::linux_desktop::kWaylandMessage);
    platform::linux_desktop::XLock lock;
    if (platform::linux_desktop::x_display() == nullptr) {
        const char* display = std::getenv("DISPLAY");
        return "the X11 desktop is not available: cannot open the display \"" +
               std::string(display ? display : "") + "\"";
    }
    return std::nullopt;
}

}  // namespace computer::ffi
