// Plain geometry the platform hands over: points, sizes, character ranges and rectangles.
//
// Accessibility and window-server geometry is in global screen points with the origin at the
// top left of the primary display and y growing downwards. AppKit geometry (screens, panels)
// has its origin at the bottom left of the primary display and y growing upwards; the calls
// that use it say so. Plain values; safe on any thread.
#pragma once

#include <cstdint>

namespace computer::ffi {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// A range of UTF-16 units in a text, as text attributes report selections.
struct Range {
    std::int64_t location = 0;
    std::int64_t length = 0;
    bool operator==(const Range&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
};

}  // namespace computer::ffi
