// One client connection of the loopback server: an HTTP exchange or a WebSocket. Its outbox
// is shared with the handles (`Exchange`, `WebSocket`) other threads write through; the rest
// belongs to the service thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "net/http_message.h"
#include "net/outbox.h"

struct lws;

namespace net {

struct HttpRoute;
struct WebSocketRoute;
class WebSocket;

class Connection : public std::enable_shared_from_this<Connection> {
  public:
    explicit Connection(std::shared_ptr<ServiceWakeup> wakeup) : wakeup_(std::move(wakeup)) {}

    // Any thread: queues `frame` and wakes the service thread. False once the connection
    // has closed or the server has stopped.
    bool post(OutFrame frame) {
        return outbox.push(std::move(frame)) && wakeup_->wake(shared_from_this());
    }

    Outbox outbox;

    // Service thread only.
    lws* wsi = nullptr;  // null once closed
    Request request;
    const HttpRoute* http_route = nullptr;
    const WebSocketRoute* socket_route = nullptr;
    std::shared_ptr<WebSocket> socket;
    bool counted = false;      // holds one of the server's concurrent places
    bool dispatched = false;   // the handler has the request
    bool refused = false;      // answered by the server itself; the body is ignored
    bool close_after = false;  // the connection closes once the answer is written
    bool streaming = false;    // the answer has no length and ends with the connection
    std::size_t sent = 0;      // bytes of the front frame already written
    std::string message;       // a WebSocket message being received
    bool message_binary = false;
    std::function<void()> on_early_close;  // the client left before the answer was written

  private:
    std::shared_ptr<ServiceWakeup> wakeup_;
};

}  // namespace net
