// Serving a desktop over a Unix socket: one JSON request per line in, one answer per line
// out, in order, on every connection (docs/desktop-protocol.md).
//
// Each connection has its own thread; the peer's process id (from the socket) is the
// caller's pid. A connection that sends {"op":"listen"} also receives the desktop's events
// for its process. When a connection ends, the desktop hears of it (`client_gone`), so a
// process's panels leave when its last connection closes. Malformed lines get an error
// answer; a line longer than 64 MiB is refused and the connection closed.
//
// The server is stopped and joined by its destructor; the desktop must outlive it.
#pragma once

#include <memory>
#include <string>

#include "common/error.h"
#include "sim/desktop.h"

namespace sim {

class SocketServer {
  public:
    // Binds `path` (an existing stale socket file there is replaced) and starts serving.
    static common::Result<std::unique_ptr<SocketServer>> start(Desktop& desktop,
                                                               const std::string& path);
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    const std::string& path() const;

    struct State;

  private:
    explicit SocketServer(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace sim
