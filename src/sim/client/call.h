// Calls to the simulated desktop: one request, one answer.
//
// Every thread has its own connection, made on its first call, so a call that waits for a
// slow application never holds up another thread. By default a connection goes to the socket
// that KOV_SIM_SOCKET names when it is made; a program that reaches its desktop another way
// (the helper hands requests to a desktop in its own process) installs a `Connector`.
// `call` waits at most `timeout` for the answer; a desktop that cannot be reached or does not
// answer in time gives `Reply::Kind::unreachable` or `Reply::Kind::timeout`. Safe on any
// thread.
#pragma once

#include <memory>
#include <string>

#include "common/json.h"
#include "sim/client/connection.h"
#include "sim/client/reply.h"

namespace sim::client {

// How long calls that are not accessibility messages wait for the desktop.
inline constexpr Seconds kDesktopTimeout{10.0};

// One round trip; `request` holds "op" and its members (the connection adds the "id").
Reply call(common::Json request, Seconds timeout = kDesktopTimeout);

// As `call`, for a request already written as JSON members without braces or "id"
// ("\"op\":\"ax.get\",\"attr\":\"AXRole\""), so hot calls skip building a JSON value.
Reply call_members(const std::string& members, Seconds timeout = kDesktopTimeout);

// As `call_members`, for a large answer its caller converts straight from text: the value is
// left as its JSON text in `Reply::value_text` (checked as the JSON reader checks it) and
// `Reply::value` stays null.
Reply call_for_text(const std::string& members, Seconds timeout = kDesktopTimeout);

// Whether this thread's connection reaches a desktop that still serves (a new one is made
// when the last has broken). Asks nothing of the desktop; safe on any thread.
bool reachable();

// Makes a thread's connection; null when the desktop cannot be reached (the next call tries
// again).
using Connector = std::unique_ptr<Connection> (*)();

// The connection to the socket KOV_SIM_SOCKET names; null when it is unset or nobody serves it.
std::unique_ptr<Connection> connect_to_named_socket();

// Makes every thread's later connections with `connector`, or with `connect_to_named_socket`
// when null. Threads' open connections are replaced on their next call.
void set_connector(Connector connector);

}  // namespace sim::client
