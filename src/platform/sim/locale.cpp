// The person's preferred languages, as the desktop's language setting says now.
#include "computer/ffi/locale.h"

#include "sim/client/call.h"

namespace computer::ffi {

namespace client = ::sim::client;

std::vector<std::string> preferred_languages() {
    client::Reply r = client::call(common::Json{{"op", "ns.languages"}});
    std::vector<std::string> out;
    if (!r.ok() || !r.value.is_array()) return out;
    for (const common::Json& tag : r.value)
        if (tag.is_string()) out.push_back(tag.get<std::string>());
    return out;
}

}  // namespace computer::ffi
