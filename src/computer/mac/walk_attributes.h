// The attributes the tree walk reads of every element, all in one message per element, and
// what it derives from the reply.
//
// The reply holds one value per name of `walk_attribute_names`, in that order. A value is
// missing when it is null, when the reply has no entry at its index, or when it is the
// placeholder the platform puts in place of an attribute it could not read. Values of
// unexpected types are treated as missing; nothing here fails. Pure functions of their
// arguments; safe on any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "computer/ffi/cf.h"
#include "computer/mac/element_info.h"

namespace computer::mac {

enum class WalkAttribute : std::size_t {
    role,
    subrole,
    title,
    description,
    value,
    enabled,
    focused,
    selected,
    position,
    size,
    children,
    placeholder,
};

inline constexpr std::array<std::string_view, 12> kWalkAttributeNames = {
    "AXRole",    "AXSubrole",  "AXTitle",    "AXDescription", "AXValue",    "AXEnabled",
    "AXFocused", "AXSelected", "AXPosition", "AXSize",        "AXChildren", "AXPlaceholderValue",
};

// The names above as one platform array of strings, made once per capture.
ffi::Cf make_walk_attribute_names();

// What one reply says about `element`. `focused` is the application's focused element (null
// when it could not be had): an element counts as focused only when it says so and is that
// element. `children` borrows from `reply` (null when there are none).
struct WalkedElement {
    ElementInfo info;
    ffi::CfRef children = nullptr;
};
WalkedElement read_walk_reply(ffi::CfRef reply, ffi::CfRef element, ffi::CfRef focused);

}  // namespace computer::mac
