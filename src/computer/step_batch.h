// Step batches (`computer_steps`): up to seven actions against one application in one
// request, answered with one fresh state at the end.
//
// The whole batch is checked before anything runs: 1 to 7 steps, each an object whose
// "tool" is a step tool (a tool whose row of tools/tool_table.h makes it one) and whose
// "args", when present, is an object or null.
// A stale `state_id` answers the current state and runs nothing. Then the steps run in order,
// each after a Stop check and (from the second on) 100 ms apart, with the batch's
// `foreground` handed down to steps that do not set their own and "app" always the resolved
// application. `computer_wait` waits in slices of at most 100 ms with a Stop check before
// each, so a Stop ends it within about 100 ms; typing and key steps ask it between characters
// and combinations, and a Stop there is reported as a Stop at that step, followed by how much
// of its input went out ("step 2: stopped_by_user: ...; 3 of 10 keys were pressed"). The first
// step that fails, or a Stop, ends the batch; the answer is always the state 350 ms after the
// last step run, with the result texts of the steps that completed under "steps" and the
// reason it ended early under "step_error". Request thread only.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "common/json.h"
#include "computer/tool_flow.h"

namespace computer {

// One checked step: its tool and its own arguments (an object or null).
struct Step {
    std::string tool;
    common::Json args;
};

// The steps of a batch's `args`, or the reason the batch runs none of them.
common::Result<std::vector<Step>> read_steps(const common::Json& args);

// The batch of the flow's request.
common::Result<common::Json> run_steps(const ToolFlow& flow);

}  // namespace computer
