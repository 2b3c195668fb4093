// The operation "tool": one tool call from the Stop check to its answer.
//
// In order: the Stop check (a Stop pressed for this session and turn refuses every tool,
// before anything else is looked at), the common arguments, and then what the tool's row of
// the table of tools (tools/tool_table.h) runs: `computer_open_app` needs no running
// application; the others have the `app` argument resolved to a running application and the
// overlay updated first. `computer_get_state` captures and returns the application's state;
// `computer_steps` runs a batch. Every other name is an action: its
// `state_id` is checked (a stale one answers the current state and nothing runs), its target
// outlined for 200 ms, the tool run under the front check, and the answer is the fresh state
// 350 ms later with the tool's sentence under "done" (the sentence alone with `return_state`
// false). An element found stale while acting also answers the current state. A name that is
// no tool at all answers "unknown computer tool `{tool}`" where tool execution would have run
// it. Runs on the request thread, one call at a time.
#pragma once

#include <optional>

#include "common/clock.h"
#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/mac/get_state.h"
#include "computer/mac/input_state.h"
#include "computer/mac/state_store.h"
#include "computer/request_context.h"
#include "computer/tool_arguments.h"
#include "computer/ui/overlay.h"
#include "computer/ui/stop_registry.h"

namespace computer {

// What a tool call works with besides the request and the state store. Null members are the
// process's own; an overlay given must update the registry given.
struct ToolServices {
    ui::StopRegistry* stops = nullptr;
    ui::Overlay* overlay = nullptr;
    mac::CaptureSetup capture = {};
    // The clock of the fixed pauses.
    common::Clock* clock = nullptr;
    // Where input synthesis keeps `front_lost` and its pacing clock; none: the process's.
    std::optional<mac::InputContext> input = std::nullopt;
};

common::Result<common::Json> run_tool(mac::StateStore& store, const RequestContext& request,
                                      const ToolServices& services = {});

}  // namespace computer
