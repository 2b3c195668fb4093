// Whether a process is the active (frontmost) application: the system-wide element's
// focused application first, AppKit's running application when that says nothing. Asks
// afresh on every call; a platform failure answers false. Safe on any thread.
#pragma once

#include <sys/types.h>

namespace computer::mac {

bool is_frontmost(pid_t pid);

}  // namespace computer::mac
