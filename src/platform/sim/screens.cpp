// The screens, as the desktop describes them.
#include "computer/ffi/appkit.h"
#include "sim/client/call.h"

namespace computer::ffi {

namespace client = ::sim::client;
using common::Json;

namespace {

std::optional<Rect> rect_of(const Json& v) {
    if (!v.is_array() || v.size() != 4) return std::nullopt;
    for (const Json& x : v)
        if (!x.is_number()) return std::nullopt;
    return Rect{v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>()};
}

}  // namespace

std::vector<Screen> screens() {
    client::Reply r = client::call(Json{{"op", "ns.screens"}});
    std::vector<Screen> out;
    if (!r.ok() || !r.value.is_array()) return out;
    for (const Json& s : r.value) {
        if (!s.is_object()) continue;
        std::optional<Rect> frame = rect_of(s.value("frame", Json()));
        std::optional<Rect> visible = rect_of(s.value("visible", Json()));
        if (!frame || !visible) continue;
        out.push_back(Screen{*frame, *visible, s.value("scale", 1.0)});
    }
    return out;
}

}  // namespace computer::ffi
