// A rectangle on the screen: x, y, width and height in global screen points, origin at the
// top left of the primary display (the display with the menu bar), the frame convention of
// the accessibility interface. A plain value; no threading rule.
#pragma once

namespace computer::mac {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;
};

}  // namespace computer::mac
