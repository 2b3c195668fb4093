// Whether the simulated desktop is there: the embedded desktop says why it could not start;
// otherwise the desktop that KOV_SIM_SOCKET names is asked whether it still serves.
#include "computer/ffi/platform.h"

#include <cstdlib>

#include "platform/sim/embedded_desktop.h"
#include "sim/client/call.h"

namespace computer::ffi {

std::optional<std::string> platform_unavailable() {
    constexpr const char* kPrefix = "the simulated desktop is not available: ";
    if (auto reason = platform::sim::embedded_desktop_failure()) return kPrefix + *reason;
    if (::sim::client::reachable()) return std::nullopt;
    const char* socket = std::getenv("KOV_SIM_SOCKET");
    if (!socket || !*socket) return std::string(kPrefix) + "KOV_SIM_SOCKET names no desktop";
    return std::string(kPrefix) + "no desktop serves " + socket;
}

}  // namespace computer::ffi
