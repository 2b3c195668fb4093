// A desktop in the helper's own process (the embedded desktop, and desktops of benchmarks of
// the helper's own cost and of tests): while one is given, every platform call of this
// process is handed to it directly, with no socket between them.
#pragma once

#include "sim/desktop.h"

namespace platform::sim {

// Sends every later call of this process to `desktop` (not owned; it must outlive its use),
// or back to the socket KOV_SIM_SOCKET names when null. Threads' open connections are
// replaced on their next call.
void use_in_process_desktop(::sim::Desktop* desktop);

// The desktop given to `use_in_process_desktop`; null when there is none.
::sim::Desktop* in_process_desktop();

// A caller of this process unlike any other, for each connection made to the in-process
// desktop.
::sim::Caller new_in_process_caller();

}  // namespace platform::sim
