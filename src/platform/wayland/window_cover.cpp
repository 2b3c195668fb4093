#include "platform/wayland/window_cover.h"

#include <algorithm>
#include <string>

namespace platform::wayland {

namespace {

bool overlap(const computer::ffi::Rect& a, const computer::ffi::Rect& b) {
    return std::max(a.x, b.x) < std::min(a.x + a.width, b.x + b.width) &&
           std::max(a.y, b.y) < std::min(a.y + a.height, b.y + b.height);
}

}  // namespace

common::Result<computer::ffi::Rect> uncovered_area(const std::vector<SwayWindow>& windows,
                                                   std::uint32_t id) {
    auto it = std::find_if(windows.begin(), windows.end(),
                           [&](const SwayWindow& w) { return w.id == id; });
    if (it == windows.end() || it->content.width <= 0 || it->content.height <= 0)
        return common::fail("no window " + std::to_string(id) + " on screen");
    for (auto front = windows.begin(); front != it; ++front) {
        if (overlap(front->content, it->content))
            return common::fail("window " + std::to_string(id) + " is covered by another window");
    }
    return it->content;
}

}  // namespace platform::wayland
