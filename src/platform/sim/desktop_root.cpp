#include "platform/sim/desktop_root.h"

#include "platform/sim/desktop_link.h"

namespace platform::sim {

// Asked each time: the folder changes when the process is pointed at another desktop.
std::string desktop_root() {
    Reply r = call(common::Json{{"op", "desktop.root"}});
    return r.ok() && r.value.is_string() ? r.value.get<std::string>() : std::string();
}

}  // namespace platform::sim
