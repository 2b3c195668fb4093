// Pictures of the screen through the compositor's screen-copy protocol: a rectangle of the
// compositor's space, read from the output that holds its top left corner, as RGB rows.
// Private to platform/wayland.
#pragma once

#include <cstdint>
#include <vector>

#include "common/error.h"
#include "computer/ffi/geometry.h"
#include "platform/wayland/wayland_client.h"

namespace platform::wayland {

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// Errors: "the compositor offers no screen copy", "the compositor could not copy the
// screen", and the connection's own.
common::Result<RgbPicture> capture_area(WaylandClient& client, computer::ffi::Rect area);

}  // namespace platform::wayland
