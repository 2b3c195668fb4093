// One thread's way to the simulated desktop: a request goes out, its answer comes back.
//
// A connection is used by one thread at a time. `broken` tells that it can carry no more
// calls, so its owner makes a new one.
#pragma once

#include <chrono>
#include <string>

#include "common/json.h"
#include "sim/client/reply.h"

namespace sim::client {

using Seconds = std::chrono::duration<double>;

class Connection {
  public:
    virtual ~Connection() = default;

    // One round trip; `request` holds "op" and its members, and the connection adds its "id".
    virtual Reply round_trip(common::Json& request, Seconds timeout) = 0;

    // As `round_trip`, for a request written as JSON members without braces or "id";
    // `value_as_text` as for `reply_in_line`. By default the members are read into a value
    // and sent as one.
    virtual Reply round_trip_members(const std::string& members, Seconds timeout,
                                     bool value_as_text);

    virtual bool broken() const { return false; }

    // Whether the other end is still there, looked at without a call; a connection found
    // gone is broken from then on.
    virtual bool alive() { return !broken(); }
};

}  // namespace sim::client
