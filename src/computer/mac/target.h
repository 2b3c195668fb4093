// Where an action lands: an action names a numbered element of the application's last
// captured state, or a point in pixels of that state's screenshot, and both become a point
// on the screen.
//
// An element's point is the centre of its frame as captured, else as read now. A
// screenshot point goes through the stored state's frame and scale. A drag end is the same
// choice inside an object, its failures prefixed with the end's name. Nothing here sends
// input. Request thread only (the store is unlocked).
#pragma once

#include <string_view>
#include <variant>

#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/ffi/cf.h"
#include "computer/ffi/geometry.h"
#include "computer/mac/state_store.h"

namespace computer::mac {

// A numbered element: the element itself (retained) and the centre of its frame.
struct ElementTarget {
    ffi::Cf element;
    ffi::Point centre;
};
// A point on the screen.
struct PointTarget {
    ffi::Point point;
};
using Target = std::variant<ElementTarget, PointTarget>;

ffi::Point target_point(const Target& target);

// From `element`, or `x` and `y`, of the tool's `args`.
common::Result<Target> resolve_target(const StateStore& store, const TargetContext& context,
                                      const common::Json& args);

// One end of a drag: `value` (null when the argument is absent) is an object resolved as
// above; `name` ("from" or "to") prefixes its failures.
common::Result<ffi::Point> point_arg(const StateStore& store, const TargetContext& context,
                                     const common::Json* value, std::string_view name);

// Where a scroll without a target lands: the centre of the state's window frame.
common::Result<ffi::Point> window_centre(const StateStore& store, const TargetContext& context);

}  // namespace computer::mac
