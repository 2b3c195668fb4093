// The operation "tool": one tool call from the Stop check to its answer.
//
// In order: the Stop check (a Stop pressed for this session and turn refuses every tool,
// before anything else is looked at), the common arguments, `computer_open_app` (which needs
// no running application), the `app` argument resolved to a running application, the
// overlay update, and then the tool itself. `computer_get_state` captures and returns the
// application's state; `computer_steps` runs a batch. Every other name is an action: its
// `state_id` is checked (a stale one answers the current state and nothing runs), its target
// outlined for 200 ms, the tool run under the front check, and the answer is the fresh state
// 350 ms later with the tool's sentence under "done" (the sentence alone with `return_state`
// false). An element found stale while acting also answers the current state. A name that is
// no tool at all answers "unknown computer tool `{tool}`" where tool execution would have run
// it. Runs on the request thread, one call at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/ffi/geometry.h"
#include "computer/mac/get_state.h"
#include "computer/mac/input_state.h"
#include "computer/mac/state_store.h"
#include "computer/request_context.h"
#include "computer/ui/overlay.h"
#include "computer/ui/stop_registry.h"

namespace computer {

// The common tool arguments.
struct ToolArguments {
    bool screenshot = true;
    std::uint64_t max_elements = mac::kDefaultMaxElements;
    // The low 32 bits of the `window` count.
    std::optional<std::uint32_t> window;

    static ToolArguments from_args(const common::Json& args);
};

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

// The text of the element numbered `element` in the tool's arguments, for the activity
// label: its title, description or value (the first that is not blank), shortened to 30
// characters. None for calls aimed at coordinates or at an element that cannot be found.
std::optional<std::string> target_description(const mac::StateStore& store,
                                              const mac::TargetContext& target,
                                              const common::Json& args);

// The rectangle outlined on screen before `tool` acts: the frame of its `element`, or the
// 28-point square around its `x`/`y` (for a drag, those of its "from"). None for tools
// without a target and for targets that cannot be found; failures only suppress the outline.
std::optional<ffi::Rect> target_rectangle(const mac::StateStore& store,
                                          const mac::TargetContext& target, std::string_view tool,
                                          const common::Json& args);

// The activity label of one call. Text typed into a secure field, or into a field whose kind
// cannot be read, stays off the screen: such a call is labelled as one without text.
std::optional<std::string> call_activity_label(const mac::StateStore& store,
                                               const mac::TargetContext& target,
                                               std::string_view tool,
                                               const std::optional<std::string>& description,
                                               const common::Json& args);

}  // namespace computer
