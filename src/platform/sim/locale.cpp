// The person's preferred languages, as the desktop's language setting says now.
#include "computer/ffi/locale.h"

#include "platform/sim/desktop_link.h"

namespace computer::ffi {

std::vector<std::string> preferred_languages() {
    platform::sim::Reply r = platform::sim::call(common::Json{{"op", "ns.languages"}});
    std::vector<std::string> out;
    if (!r.ok() || !r.value.is_array()) return out;
    for (const common::Json& tag : r.value)
        if (tag.is_string()) out.push_back(tag.get<std::string>());
    return out;
}

}  // namespace computer::ffi
