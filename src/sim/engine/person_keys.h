// The person's keyboard: a key combination pressed ("cmd+tab"), or held down and let go later,
// as the person at the Mac does it. The system acts on its own shortcuts before any
// application sees them: Command-Tab (Shift for the other way) walks the app switcher while
// Command stays down and switches to the application it points at when Command comes up.
// Every other key goes to the front application with the modifiers held at the time.
#pragma once

#include "common/error.h"
#include "common/json.h"
#include "sim/engine/engine.h"

namespace sim {

// {"op": "key", "keys": "cmd+tab", "phase": "press" | "down" | "up"} (default "press").
common::Result<Json> person_key(Engine& engine, const Json& request);

}  // namespace sim
