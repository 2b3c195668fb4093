#include "sim/client/connection.h"

namespace sim::client {

Reply Connection::round_trip_members(const std::string& members, Seconds timeout,
                                     bool value_as_text) {
    auto parsed = common::parse_json("{" + members + "}");
    if (!parsed) {
        Reply r;
        r.kind = Reply::Kind::error;
        r.error = parsed.error().render();
        return r;
    }
    Reply r = round_trip(*parsed, timeout);
    if (value_as_text && r.ok()) {
        r.value_text = common::to_json(r.value);
        r.value = nullptr;
    }
    return r;
}

}  // namespace sim::client
