// What the stand-in system tools share: reaching the simulated desktop named by
// KOV_SIM_SOCKET (a tool never starts a desktop of its own) and noting in the desktop's event
// log that the tool ran, with its arguments, so a person or a test can see which tools the
// helper started. One call at a time; the tools are single-threaded.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/json.h"

namespace sim::tools {

// Fails with "no simulated desktop: KOV_SIM_SOCKET is not set" when there is none to reach.
common::Status require_desktop();

// Why a desktop request gave no value: the desktop refused it (`refused`, with its reason),
// or it could not be reached or did not answer in time.
struct DesktopFailure {
    bool refused = false;
    std::string text;
};

// One desktop request and its value.
std::expected<common::Json, DesktopFailure> desktop_call(common::Json request);

// Logs {"kind": "tool", "tool": name, "args": arguments}; a failure to log is ignored.
void note_tool_ran(const std::string& name, const std::vector<std::string>& arguments);

}  // namespace sim::tools
