// Where the programs built with the helper (the system tools' stand-ins) are run from: the
// folder KOV_SIM_TOOLS_DIR names when it is set, else beside the running executable when the
// program is there, else the build's bin folder. Safe on any thread. Private to src/platform.
#pragma once

#include <string>
#include <string_view>

namespace platform::portable {

// The path at which the built program `name` is run.
std::string built_tool_path(std::string_view name);

}  // namespace platform::portable
