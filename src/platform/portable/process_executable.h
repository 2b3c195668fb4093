// The executable a process of this machine runs, as the kernel's /proc names it. Safe on any
// thread. Private to src/platform.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform::portable {

// The path's bytes (at most 4096); absent when the process is unknown or not readable.
std::optional<std::string> proc_executable_path(pid_t pid);

}  // namespace platform::portable
