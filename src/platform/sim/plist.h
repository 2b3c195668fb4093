// Reading XML property lists (Info.plist): dictionaries, arrays, strings, integers, reals,
// booleans; dates are read as strings and data as absent. Private to platform/sim.
#pragma once

#include <string_view>

#include "computer/ffi/cf.h"

namespace platform::sim {

// The plist's top-level value, or null when the text is not a property list.
computer::ffi::Cf parse_plist(std::string_view xml);

}  // namespace platform::sim
