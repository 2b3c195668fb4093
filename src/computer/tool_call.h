// The operation "tool": the steps every tool call takes before its own work.
//
// In order: the Stop check (a Stop pressed for this session and turn refuses every tool,
// before anything else is looked at), the common arguments, `computer_open_app` (which needs
// no running application), the `app` argument resolved to a running application, the
// overlay update, and then the tool itself. `computer_get_state` captures and returns the
// application's state. A name that is no tool at all answers "unknown computer tool `{tool}`"
// where tool execution would have run it. Runs on the request thread, one call at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/mac/get_state.h"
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
    common::Clock* clock = nullptr;
};

common::Result<common::Json> run_tool(mac::StateStore& store, const RequestContext& request,
                                      const ToolServices& services = {});

// The text of the element numbered `element` in the tool's arguments, for the activity
// label: its title, description or value (the first that is not blank), shortened to 30
// characters. None for calls aimed at coordinates or at an element that cannot be found.
std::optional<std::string> target_description(const mac::StateStore& store,
                                              const mac::TargetContext& target,
                                              const common::Json& args);

// The activity label of one call. Text typed into a secure field, or into a field whose kind
// cannot be read, stays off the screen: such a call is labelled as one without text.
std::optional<std::string> call_activity_label(const mac::StateStore& store,
                                               const mac::TargetContext& target,
                                               std::string_view tool,
                                               const std::optional<std::string>& description,
                                               const common::Json& args);

}  // namespace computer
