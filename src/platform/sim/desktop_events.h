// The desktop's events for this process (clicks on its panels), received on a thread of
// their own.
#pragma once

#include "common/json.h"

namespace platform::sim {

// Starts a thread that receives this process's desktop events and hands each event line to
// `on_event`; with an in-process desktop, the desktop hands them over itself. Called once;
// later calls do nothing.
void listen_for_events(void (*on_event)(const common::Json& event));

}  // namespace platform::sim
