// Which application on the accessibility bus is which process.
//
// The registry lists every accessible application by bus name; the bus daemon says which
// process owns each name. The answer is kept per process and looked up again when a
// process is not (or no longer) in it. Safe on any thread. Private to the Linux platforms.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform::linux_desktop {

// The bus name of the accessible application of process `pid`; empty when it has none.
std::string bus_name_of_pid(pid_t pid);

// Whether the registry lists any application. None after the accessibility bus restarted:
// applications stay registered on the bus they found when they started.
bool any_application_listed();

// Forgets the bus name of `pid` (its application left the bus).
void forget_pid(pid_t pid);

}  // namespace platform::linux_desktop
