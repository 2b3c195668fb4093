// What an element says of its process: the process's id (`ax_element_pid`) and the messaging
// timeout that calls to its elements are bounded by. A timeout is set per process, or for
// every process without one of its own through the system-wide element
// (`ax_set_messaging_timeout`); 0 restores the platform's default of 6 s. Safe on any thread.
// Private to src/platform.
#pragma once

#include "platform/portable/cf_object.h"

namespace platform::portable {

// The messaging timeout, in seconds, of calls to `element`.
float messaging_timeout(const CfElement& element);

}  // namespace platform::portable
