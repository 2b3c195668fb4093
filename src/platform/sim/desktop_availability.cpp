/*
 * Keeps the first recorded startup failure behind a mutex and turns it, or a failed reachability
 * check, into a message. A recorded failure is reported without asking the desktop again.
 */
#include "platform/sim/desktop_availability.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "computer/ffi/platform.h"
#include "sim/client/call.h"

namespace platform::sim {

namespace {

struct Failure {
    std::mutex mutex;
    std::optional<std::string> reason;
};

Failure& failure() {
    // Allocated once and not deleted, so threads still running during process exit can lock the
    // mutex.
    static Failure* f = new Failure;
    return *f;
}

std::optional<std::string> recorded_failure() {
    Failure& f = failure();
    std::lock_guard lock(f.mutex);
    return f.reason;
}

}  // namespace

void record_desktop_failure(std::string reason) {
    Failure& f = failure();
    std::lock_guard lock(f.mutex);
    if (!f.reason) f.reason = std::move(reason);
}

}  // namespace platform::sim

namespace computer::ffi {

std::optional<std::string> platform_unavailable() {
    constexpr const char* kPrefix = "the simulated desktop is not available: ";
    if (auto reason = platform::sim::recorded_failure()) return kPrefix + *reason;
    if (::sim::client::reachable()) return std::nullopt;
    // Read only to word the message: an unset or empty variable differs from a socket nobody
    // answers on.
    const char* socket = std::getenv("KOV_SIM_SOCKET");
    if (!socket || !*socket) return std::string(kPrefix) + "KOV_SIM_SOCKET names no desktop";
    return std::string(kPrefix) + "no desktop serves " + socket;
}

}  // namespace computer::ffi
