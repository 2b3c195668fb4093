// One open WebSocket of the loopback server, written from any thread.
//
// Messages go out whole and in the order sent (large ones in fragments). `pending` says how
// many wait to be written, so a sender of frequent messages (a picture stream) can drop one
// rather than queue without end behind a slow client. Every call returns false once the
// socket has closed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "net/http_message.h"

namespace net {

class Connection;

struct WebSocketMessage {
    bool binary = false;
    std::string data;
};

class WebSocket {
  public:
    WebSocket(std::shared_ptr<Connection> connection, Request request);

    bool send_text(std::string text);
    bool send_binary(std::string bytes);
    // Closes the socket once what was sent before is written.
    bool close();
    std::size_t pending() const;
    bool closed() const;
    // The upgrade request: its path, query and kept headers.
    const Request& request() const { return request_; }

  private:
    std::shared_ptr<Connection> connection_;
    Request request_;
};

}  // namespace net
