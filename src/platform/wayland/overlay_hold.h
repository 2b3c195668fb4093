// Keeping the helper's own panels out of its pictures. The compositor copies what the output
// shows, layer surfaces included, so the capture tool asks the helper that started it to unmap
// its panels for the frame it takes: it connects to the helper's socket (in the abstract
// namespace, named by the helper's pid), sends one byte and waits for the answer that the
// panels are off the screen; when it closes the connection (or exits) they come back. Only a
// process of the helper's own user is heard. Private to platform/wayland.
#pragma once

#include <sys/types.h>

#include <functional>

#include "common/file_descriptor.h"

namespace platform::wayland {

// The helper's side: serves requests for the rest of the process, calling `hide` when one
// arrives (it returns once the panels are off the screen) and `show` when it ends. Started
// once; later calls do nothing.
void serve_overlay_holds(std::function<void()> hide, std::function<void()> show);

// The tool's side: the panels of helper `pid` held off the screen while the descriptor lives;
// an empty descriptor when that process serves no holds (it has no panels to hide).
common::FileDescriptor hold_overlay_hidden(pid_t helper);

}  // namespace platform::wayland
