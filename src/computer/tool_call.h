// The operation "tool": the steps every tool call takes before its own work.
//
// In order: the Stop check (a Stop pressed for this session and turn refuses every tool,
// before anything else is looked at), the common arguments, the `app` argument resolved to a
// running application, and then the tool itself. `computer_get_state` captures and returns
// the application's state. Runs on the request thread, one call at a time.
#pragma once

#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/mac/get_state.h"
#include "computer/mac/state_store.h"
#include "computer/request_context.h"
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

common::Result<common::Json> run_tool(mac::StateStore& store, const RequestContext& request,
                                      ui::StopRegistry& stops = ui::stop_registry(),
                                      const mac::CaptureSetup& capture = {});

}  // namespace computer
