// What other threads hand the loopback server's service thread for one connection.
//
// libwebsockets runs on one thread; a handler that answers later, or a WebSocket fed from
// another thread, puts what it wants written in the connection's `Outbox` and wakes the
// service thread through the `ServiceWakeup`, which asks libwebsockets for a writable
// callback on the connection. Once the connection has closed (or the server stopped), every
// push fails, so a sender learns the client is gone.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/http_message.h"

struct lws_context;

namespace net {

struct OutFrame {
    enum class Kind {
        head,    // an HTTP status line and headers
        data,    // HTTP body bytes
        end,     // the HTTP answer is complete
        text,    // a WebSocket text message
        binary,  // a WebSocket binary message
        close,   // close the WebSocket
    };
    Kind kind = Kind::data;
    std::string data;
    // For `head`:
    int status = 0;
    std::string content_type;
    std::vector<Header> headers;
    std::optional<std::size_t> content_length;  // none: a stream

    static OutFrame of(Kind kind, std::string data = {}) {
        OutFrame frame;
        frame.kind = kind;
        frame.data = std::move(data);
        return frame;
    }
    static OutFrame head_of(int status, std::string content_type, std::vector<Header> headers,
                            std::optional<std::size_t> content_length) {
        OutFrame frame = of(Kind::head);
        frame.status = status;
        frame.content_type = std::move(content_type);
        frame.headers = std::move(headers);
        frame.content_length = content_length;
        return frame;
    }
};

class Outbox {
  public:
    // False when the connection has closed.
    bool push(OutFrame frame);
    std::optional<OutFrame> pop();
    // Puts a frame the service thread could not finish back in front.
    void push_front(OutFrame frame);
    std::size_t size() const;
    // The connection has closed: pending frames are dropped and later pushes fail.
    void close();
    bool closed() const;

  private:
    mutable std::mutex mutex_;
    std::deque<OutFrame> frames_;
    bool closed_ = false;
};

class Connection;

class ServiceWakeup {
  public:
    explicit ServiceWakeup(lws_context* context) : context_(context) {}
    // Marks `connection` as having frames to write and wakes the service thread. False once
    // the server has stopped.
    bool wake(std::shared_ptr<Connection> connection);
    // The connections marked since the last call (service thread).
    std::vector<std::shared_ptr<Connection>> take_ready();
    // The server is stopping: wakes fail from now on.
    void detach();

  private:
    std::mutex mutex_;
    lws_context* context_;
    std::vector<std::shared_ptr<Connection>> ready_;
};

}  // namespace net
