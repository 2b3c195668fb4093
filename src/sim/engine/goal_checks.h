// A task's goals checked on the desktop as it is now: what an element holds, a document
// saved, a window on screen, and what the event log says did or did not happen. The answer
// tells for each goal whether it holds and what the desktop has instead, so a person sees
// why an agent's run fell short. A goal about what never happened holds only while the log
// still keeps every entry since the desktop started.
//
// Goals (docs/tasks.md):
//   {"element": {"app": BUNDLE_ID, "key": KEY}, "attribute": NAME (AXValue),
//    "equals": VALUE | "contains": TEXT}
//   {"saved": {"name": NAME, "contains": TEXT}}       a save effect of that name (and text)
//   {"window": {"app": BUNDLE_ID, "title": TITLE}}    an on-screen window of the app
//   {"happened": ENTRY} / {"never": ENTRY}            a log entry with all of ENTRY's members
// Each may carry "says", the goal in words.
#pragma once

#include "common/error.h"
#include "common/json.h"
#include "sim/engine/engine.h"

namespace sim {

// {"op": "check", "goals": [...]} → {"holds": all hold, "goals": [{"holds", "seen", "says"}]};
// a malformed goal is refused with its place ("goals[2].element.key: expected a string").
common::Result<Json> check_goals(Engine& engine, const Json& request);

}  // namespace sim
