#include "sim/client/desktop_root.h"

#include "sim/client/call.h"

namespace sim::client {

// Asked each time: the folder changes when the process is pointed at another desktop.
std::string desktop_root() {
    Reply r = call(common::Json{{"op", "desktop.root"}});
    return r.ok() && r.value.is_string() ? r.value.get<std::string>() : std::string();
}

}  // namespace sim::client
