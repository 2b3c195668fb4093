// Platform objects to and from the desktop protocol's value form (docs/desktop-protocol.md).
#pragma once

#include "common/json.h"
#include "computer/ffi/cf.h"

namespace platform::sim {

// A value of the protocol as a platform object; null for a JSON null or a malformed value.
computer::ffi::Cf cf_from_wire(const common::Json& value);

// A platform object in the protocol's form; objects without one (events, bundles) and null
// become JSON null.
common::Json cf_to_wire(computer::ffi::CfRef value);

}  // namespace platform::sim
