// Where the programs built with the helper (the system tools' stand-ins) are run from: the
// folder KOV_SIM_TOOLS_DIR names when it is set; else the private folder of an installed
// helper, lib/nivra-screen-helper/ beside the running executable's bin/ folder, when the
// program is there; else beside the running executable, as in the build's bin folder. Never
// through PATH: a system's own `open` is not the stand-in. Safe on any thread. Private to
// src/platform.
#pragma once

#include <string>
#include <string_view>

namespace platform::portable {

// The path at which the built program `name` is run.
std::string built_tool_path(std::string_view name);

}  // namespace platform::portable
