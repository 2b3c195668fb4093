// Running applications, through the desktop.
#include "computer/ffi/appkit.h"
#include "sim/client/call.h"

namespace computer::ffi {

namespace client = ::sim::client;
using common::Json;

std::optional<RunningApplication> RunningApplication::with_pid(pid_t pid) {
    client::Reply r = client::call(Json{{"op", "ns.app"}, {"pid", pid}});
    if (!r.ok() || !r.value.is_boolean() || !r.value.get<bool>()) return std::nullopt;
    return RunningApplication(pid);
}

bool RunningApplication::activate(std::uint32_t options) const {
    client::Reply r =
        client::call(Json{{"op", "ns.activate"}, {"pid", pid_}, {"options", options}});
    return r.ok() && r.value.is_boolean() && r.value.get<bool>();
}

bool RunningApplication::is_active() const {
    client::Reply r = client::call(Json{{"op", "ns.active"}, {"pid", pid_}});
    return r.ok() && r.value.is_boolean() && r.value.get<bool>();
}

}  // namespace computer::ffi
