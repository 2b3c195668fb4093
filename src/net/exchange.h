// The answer to one HTTP request, given from any thread.
//
// A handler receives the request with a shared `Exchange` and answers through it, then or
// later: once, whole (`respond`), or as a stream (`start_stream`, then `send` as often as
// needed, then `end`), such as Server-Sent Events (net/sse_event.h). Every call is safe from
// any thread and returns false when it had no effect: the answer was already given, or the
// client has gone. An exchange dropped unanswered answers 500, and a stream dropped unended
// is ended, so no client waits for an answer nobody will give.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/http_message.h"

namespace net {

class Connection;

class Exchange {
  public:
    explicit Exchange(std::shared_ptr<Connection> connection);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    bool respond(Response response);
    bool start_stream(int status, std::string content_type, std::vector<Header> headers = {});
    bool send(std::string chunk);
    bool end();
    // The client has gone, or the answer has been written in full.
    bool closed() const;
    // `callback` runs once, on the service thread, if the client goes before the answer has
    // been written in full. Set it from the handler, before it returns.
    void on_close(std::function<void()> callback);

  private:
    enum class State { unanswered, streaming, done };

    std::shared_ptr<Connection> connection_;
    std::mutex mutex_;
    State state_ = State::unanswered;
};

}  // namespace net
