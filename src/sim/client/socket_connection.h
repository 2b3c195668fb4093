// Connections to a desktop that serves a Unix socket (sim/socket_server.h).
//
// Requests are numbered per connection; an answer that comes after its call timed out is
// passed over when the next call reads its own. A call waiting for its answer sleeps in the
// kernel, so waiting costs no processor time.
#pragma once

#include <memory>
#include <string>

#include "common/file_descriptor.h"
#include "sim/client/connection.h"

namespace sim::client {

// A stream socket connected to `path`; invalid when none can be made.
common::FileDescriptor connect_socket(const std::string& path);

// A connection to the desktop serving `path`; null when none can be made.
std::unique_ptr<Connection> open_socket_connection(const std::string& path);

}  // namespace sim::client
