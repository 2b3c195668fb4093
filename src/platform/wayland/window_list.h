// The windows of the sway desktop as this process reads them many times a second: a walk
// converts every element's frame with its window's origin, and the core reads the window list
// several times a call. sway's answers wait for its main loop, so the list is kept and read
// again only after sway has reported a change of a window or workspace (on a watching
// connection of its own), or, where it cannot watch, after 100 ms. Any thread may call.
// Private to platform/wayland.
#pragma once

#include <vector>

#include "platform/wayland/sway_ipc.h"

namespace platform::wayland {

// As `sway_windows`, from the kept list; empty when sway cannot be read.
std::vector<SwayWindow> current_windows();

// As `sway_outputs`, read again at most every second (sway 1.7 reports no output changes).
std::vector<SwayOutput> current_outputs();

}  // namespace platform::wayland
