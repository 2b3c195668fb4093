// Faults on one element (`ElementFaults`): reading their description from a scene or the
// `fault` verb, and the error an accessibility call on a faulty element answers.
//
// The other faults (vanishing on a perform, ignored writes, refused focus, inert actions)
// are acted on where the element's writes and actions are (ax_writes.cpp, actions.cpp).
#pragma once

#include <optional>
#include <string_view>

#include "common/error.h"
#include "common/json.h"
#include "sim/engine/answer.h"
#include "sim/engine/engine.h"
#include "sim/model.h"

namespace sim {

// {"error": code, "calls": [names], "times": n, "vanish_on_perform": b, "ignores_writes": b,
// "refuses_focus": b, "inert_actions": b}; the error names the faulty member.
common::Result<ElementFaults> read_faults(const common::Json& source);

// The code the accessibility call `call` ("get", "act", ...) on `e` answers because of its
// faults, if any; each such answer uses up one of the fault's `times`, and is logged.
std::optional<AxError> injected_error(Engine& engine, Element& e, std::string_view call);

}  // namespace sim
