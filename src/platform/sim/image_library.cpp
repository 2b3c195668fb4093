// The simulated desktop's image library can have its thumbnails switched off by a person or a
// test, to exercise the fallback to the `sips` stand-in.
#include "platform/portable/image_library.h"

#include <cstdlib>

#include "sim/client/call.h"

namespace platform::portable {

// Without a desktop, or when it does not say, thumbnails are made.
bool thumbnails_available() {
    const char* socket = std::getenv("KOV_SIM_SOCKET");
    if (socket == nullptr || *socket == '\0') return true;
    const auto reply = ::sim::client::call({{"op", "image_library"}}, ::sim::client::Seconds(2.0));
    if (!reply.ok() || !reply.value.is_object()) return true;
    const auto it = reply.value.find("thumbnails");
    return it == reply.value.end() || !it->is_boolean() || it->get<bool>();
}

}  // namespace platform::portable
