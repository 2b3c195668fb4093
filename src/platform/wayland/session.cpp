#include "platform/wayland/session.h"

#include <cstdlib>

#include "platform/wayland/sway_ipc.h"

namespace platform::wayland {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string compositor_name() {
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"}) {
        if (std::string value = variable(name); !value.empty()) return value;
    }
    return "an unknown compositor";
}

std::optional<std::string> unsupported_session() {
    if (variable("WAYLAND_DISPLAY").empty())
        return std::string("the Wayland desktop is not available: WAYLAND_DISPLAY is not set");
    if (!sway_socket_path())
        return "this Wayland desktop (" + compositor_name() +
               ") is not supported: the helper needs sway or a compositor that answers sway's IPC "
               "(SWAYSOCK is not set)";
    return std::nullopt;
}

}  // namespace platform::wayland
