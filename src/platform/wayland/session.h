// Which Wayland session this is and whether the helper can serve it: a wlroots compositor
// that answers sway's IPC (sway itself) is served; any other is named in the answer, so the
// person knows which desktop is missing. Private to platform/wayland.
#pragma once

#include <optional>
#include <string>

namespace platform::wayland {

// The compositor's name as the session gives it (XDG_CURRENT_DESKTOP, else
// XDG_SESSION_DESKTOP), or "an unknown compositor".
std::string compositor_name();

// Nothing when this session can be served; else why not.
std::optional<std::string> unsupported_session();

}  // namespace platform::wayland
