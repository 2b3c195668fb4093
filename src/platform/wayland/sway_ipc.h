// sway's IPC socket: the one place a client of a wlroots compositor learns the windows with
// their processes, geometry and focus (the Wayland protocols give neither pids nor positions),
// and asks for a window to be focused.
//
// Each call opens the socket named by SWAYSOCK, sends one message and reads its answer, so any
// thread may call. Private to platform/wayland.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/ffi/geometry.h"

namespace platform::wayland {

struct SwayWindow {
    std::uint32_t id = 0;  // the container's id, stable while the window lives
    pid_t pid = 0;
    std::string app_id;  // the Wayland app id (or the X11 class of an Xwayland window)
    std::string title;
    computer::ffi::Rect content;  // the application's own surface on screen
    bool focused = false;
    bool floating = false;
};

struct SwayOutput {
    std::string name;
    computer::ffi::Rect rect;
    double scale = 1;
};

// The windows on visible workspaces, front to back: floating ones before tiled ones (they lie
// above them), the focused one first among its kind.
common::Result<std::vector<SwayWindow>> sway_windows();
// The windows of a GET_TREE answer, as `sway_windows` orders them.
std::vector<SwayWindow> windows_of_tree(const common::Json& tree);

common::Result<std::vector<SwayOutput>> sway_outputs();

// Runs a sway command ("[con_id=7] focus"); fails when sway refuses it.
common::Status sway_command(const std::string& command);

// Calls `changed` for every window or workspace event sway sends from now on (sway 1.7 has no
// output events); returns
// when the connection ends (or could not be made). Blocks: run it on a thread of its own.
void watch_sway_changes(const std::function<void()>& changed);

// The IPC socket's path, when this session has one.
std::optional<std::string> sway_socket_path();

}  // namespace platform::wayland
