// Whether the Wayland desktop is there and is one the helper serves.
#include "computer/ffi/platform.h"

#include "platform/wayland/session.h"

namespace computer::ffi {

std::optional<std::string> platform_unavailable() {
    return platform::wayland::unsupported_session();
}

}  // namespace computer::ffi
