// The person's pointer beyond a click: dragging with the left button held and turning the
// scroll wheel, at the HID level as the person's hands do it, so the idle timer sees them and
// the window under the pointer gets them.
#pragma once

#include "common/error.h"
#include "common/json.h"
#include "sim/engine/engine.h"

namespace sim {

// {"op": "drag", "x", "y", "to_x", "to_y"}: the left button goes down at (x, y), the pointer
// moves to (to_x, to_y) in steps of at most 10 points, and the button comes up there.
common::Result<Json> person_drag(Engine& engine, const Json& request);

// {"op": "scroll", "x", "y", "lines", "sideways"}: the wheel turns `lines` lines (positive
// up) and `sideways` lines (positive left) with the pointer at (x, y).
common::Result<Json> person_scroll(Engine& engine, const Json& request);

}  // namespace sim
