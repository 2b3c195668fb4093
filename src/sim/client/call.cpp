#include "sim/client/call.h"

#include <atomic>
#include <cstdlib>

#include "sim/client/socket_connection.h"

namespace sim::client {

namespace {

std::atomic<Connector> installed{nullptr};
// Bumped whenever the connector changes, so each thread knows to replace its connection.
std::atomic<std::uint64_t> generation{1};

struct ThreadConnection {
    std::unique_ptr<Connection> connection;
    std::uint64_t generation = 0;
};

thread_local ThreadConnection current;

Connection* connection() {
    std::uint64_t gen = generation.load();
    if (current.connection && current.generation == gen && !current.connection->broken())
        return current.connection.get();
    current.connection.reset();
    Connector connector = installed.load();
    current.connection = connector ? connector() : connect_to_named_socket();
    current.generation = gen;
    return current.connection.get();
}

}  // namespace

std::unique_ptr<Connection> connect_to_named_socket() {
    const char* path = std::getenv("KOV_SIM_SOCKET");
    return open_socket_connection(path ? path : "");
}

Reply call_members(const std::string& members, Seconds timeout) {
    Connection* c = connection();
    if (!c) return Reply{};
    return c->round_trip_members(members, timeout, false);
}

Reply call_for_text(const std::string& members, Seconds timeout) {
    Connection* c = connection();
    if (!c) return Reply{};
    return c->round_trip_members(members, timeout, true);
}

Reply call(common::Json request, Seconds timeout) {
    Connection* c = connection();
    if (!c) return Reply{};
    return c->round_trip(request, timeout);
}

bool reachable() {
    // A connection learns that its desktop has gone when it next looks; the one after it
    // finds whether another desktop serves there now.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Connection* c = connection();
        if (!c) return false;
        if (c->alive()) return true;
    }
    return false;
}

void set_connector(Connector connector) {
    installed.store(connector);
    generation.fetch_add(1);
}

}  // namespace sim::client
