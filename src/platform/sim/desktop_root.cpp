#include "platform/sim/desktop_root.h"

#include <mutex>

#include "platform/sim/desktop_link.h"

namespace platform::sim {

std::string desktop_root() {
    static std::mutex mutex;
    static std::string root;
    std::lock_guard lock(mutex);
    if (root.empty()) {
        Reply r = call(common::Json{{"op", "desktop.root"}});
        if (r.ok() && r.value.is_string()) root = r.value.get<std::string>();
    }
    return root;
}

}  // namespace platform::sim
