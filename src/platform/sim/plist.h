// XML property lists (Info.plist) read as platform objects: dictionaries, arrays, strings,
// numbers and booleans, read by the desktop's property-list reader (sim/plist_reader.h).
// Private to platform/sim.
#pragma once

#include <string_view>

#include "computer/ffi/cf.h"

namespace platform::sim {

// The plist's top-level value, or null when the text is not a property list.
computer::ffi::Cf parse_plist(std::string_view xml);

}  // namespace platform::sim
