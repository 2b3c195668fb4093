// The desktop a helper starts for itself when no KOV_SIM_SOCKET is given: the default scene,
// in this process for the rest of the process's life. The helper's own calls are handed to
// it directly (in_process_desktop.h); it also serves a private socket, for child processes.
//
// Its folder is a fresh "nivra-sim-{pid}-XXXXXX" in the temporary directory (mode 0700),
// holding the socket and the desktop's root; folders of processes that have ended are
// removed when the next one starts. The scene is KOV_SIM_SCENE if set, else the default
// scene built into the program. On success KOV_SIM_SOCKET names the socket, so child
// processes reach the desktop too.
#pragma once

#include <optional>
#include <string>

namespace platform::sim {

// Starts it; on failure says why on standard error, and the platform stays unreachable.
void start_embedded_desktop();

// Why it could not start (the first failure), when it was started and could not. Safe on
// any thread.
std::optional<std::string> embedded_desktop_failure();

// Makes sure a desktop is reachable: starts the embedded one when KOV_SIM_SOCKET names none.
// Called early at start-up, before other threads run; later calls do nothing.
void ensure_desktop();

}  // namespace platform::sim
