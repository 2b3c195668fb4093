// Platform objects read straight from the JSON text of a protocol value, for answers large
// enough (the on-screen window list) that building JSON values first would cost more than
// the rest of the call. Private to platform/sim; reentrant.
#pragma once

#include <string_view>

#include "computer/ffi/cf.h"

namespace platform::sim {

// The same object `cf_from_wire` makes of `parse_json(text)`.
// REQUIRES: `text` parses with `common::parse_json` (the desktop client checks answers before).
computer::ffi::Cf cf_from_wire_text(std::string_view text);

}  // namespace platform::sim
