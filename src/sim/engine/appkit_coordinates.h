// AppKit's coordinates: the origin at the bottom left of the primary screen, y upwards,
// where the model keeps frames from the top left, y downwards.
#pragma once

#include "common/json.h"
#include "sim/model.h"

namespace sim {

inline Rect to_appkit(const Model& m, const Rect& r) {
    double h = m.screens.empty() ? 0 : m.screens.front().frame.height;
    return Rect{r.x, h - (r.y + r.height), r.width, r.height};
}

// The flip is its own inverse.
inline Rect from_appkit(const Model& m, const Rect& r) {
    return to_appkit(m, r);
}

inline Json appkit_rect(const Rect& r) {
    return Json::array({r.x, r.y, r.width, r.height});
}

}  // namespace sim
