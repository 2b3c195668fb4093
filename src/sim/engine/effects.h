// The scene's behaviour effects: what an element's trigger ("AXPress", "set:AXValue",
// "key:return", ...) does, as a list of effect objects such as {"set": "name", "attribute":
// "AXValue", "value": ""} or {"open": "save-dialog"} (docs/scene-format.md).
//
// Every effect is one row of one table, with the check made when the scene is read and what
// it does when its trigger fires (`Engine::run_trigger`, effects.cpp).
#pragma once

#include "common/error.h"
#include "common/json.h"

namespace sim {

// Checks a list of behaviour effects; the error says what is wrong with it.
common::Status check_effects(const common::Json& effects);

}  // namespace sim
