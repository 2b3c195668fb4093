// A rectangle on the screen: x, y, width and height in global screen points, origin at the
// top left of the primary display (the display with the menu bar), the frame convention of
// the accessibility interface. The same value the platform hands over; no threading rule.
#pragma once

#include "computer/ffi/geometry.h"

namespace computer::mac {

using Rect = computer::ffi::Rect;

}  // namespace computer::mac
