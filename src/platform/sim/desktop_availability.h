// Why the simulated desktop cannot be reached, for `computer::ffi::platform_unavailable`.
//
// The embedded desktop records why it could not start; otherwise the desktop that
// KOV_SIM_SOCKET names is asked whether it still serves. Safe on any thread.
#pragma once

#include <string>

namespace platform::sim {

// Records why the embedded desktop could not start (the first reason recorded stays).
void record_desktop_failure(std::string reason);

}  // namespace platform::sim
