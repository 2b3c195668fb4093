// What every action tool sees while it runs: the call, its arguments, the foreground flag,
// the captured window handed to activation, and the small steps the tools share (the way to
// the foreground, pauses on the call's clock, the person's Stop, the application element).
// A `ToolRun` lives for one tool on the request thread.
#pragma once

#include <sys/types.h>

#include <chrono>

#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/ffi/cf.h"
#include "computer/mac/tool_execution.h"

namespace computer::mac {

struct ToolRun {
    const ToolCall& call;
    const common::Json& args;
    bool foreground = false;
    // The captured state's window (retained for the run), or null.
    ffi::Cf window;

    pid_t pid() const { return call.context.app.pid; }
    const InputContext& input() const { return call.input; }
    void pause(std::chrono::milliseconds duration) const { call.input.clock.sleep_for(duration); }
    const StopCheck& stopped() const { return call.stopped; }

    // The person guard, then activation: what foreground input waits for. A refusal of the
    // guard ends the tool before anything is activated.
    common::Status bring_to_front() const;
};

// The application's accessibility element with the helper's 3 s messaging timeout.
ffi::Cf application_element(pid_t pid);

// Whether `attribute` of `element` can be set; a failed question answers no.
bool is_settable(ffi::CfRef element, std::string_view attribute);

// The action tools, by their names.
common::Result<std::string> computer_click(const ToolRun& run);
common::Result<std::string> computer_scroll(const ToolRun& run);
common::Result<std::string> computer_drag(const ToolRun& run);
common::Result<std::string> computer_action(const ToolRun& run);
common::Result<std::string> computer_set_value(const ToolRun& run);
common::Result<std::string> computer_key(const ToolRun& run);
common::Result<std::string> computer_type(const ToolRun& run);

}  // namespace computer::mac
