#include "platform/portable/process_executable.h"

#include <unistd.h>

namespace platform::portable {

std::optional<std::string> proc_executable_path(pid_t pid) {
    char buffer[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace platform::portable
