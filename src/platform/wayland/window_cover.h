// Whether a window can be captured from the output alone: the compositor copies what the
// output shows, so a window that another one covers, even in part, has no picture of its own.
// Pure; safe on any thread. Private to platform/wayland.
#pragma once

#include <cstdint>
#include <vector>

#include "common/error.h"
#include "computer/ffi/geometry.h"
#include "platform/wayland/sway_ipc.h"

namespace platform::wayland {

// The surface of window `id` of `windows` (front to back). Errors: "no window {id} on
// screen", "window {id} is covered by another window".
common::Result<computer::ffi::Rect> uncovered_area(const std::vector<SwayWindow>& windows,
                                                   std::uint32_t id);

}  // namespace platform::wayland
