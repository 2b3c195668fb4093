// nivra-mcp over Streamable HTTP, on the loopback interface (net/server.h).
//
// One endpoint, /mcp. A POST carries one message (or, in revisions before 2025-06-18, a
// batch) and is answered with the server's answer as JSON, or as an event stream when a
// progress notification for the request comes before its answer; a POST of notifications
// alone gets 202. GET gets 405 (the server sends nothing unasked), DELETE ends a session.
//
// Sessions: an `initialize` starts a legacy-era session of its own, whose id goes back in
// `Mcp-Session-Id`; every later request of that session names it (400 without it, 404 for
// one that has ended), and each is its own helper session. A 2026-07-28 request (one that
// carries `io.modelcontextprotocol/protocolVersion` in `_meta`, or `server/discover`) names
// no session: it goes to the token's default session, where `_meta` may name a helper
// session of its own. Such a request's `MCP-Protocol-Version`, `Mcp-Method` and `Mcp-Name`
// headers must match its body (400 with -32020 otherwise), and a client that closes its
// answer's stream cancels the request. In the handshake's era a closed connection is no
// cancellation (the client sends notifications/cancelled).
//
// Each session is an `mcp::Server` (server.h) fed the POST bodies, whose answers go back
// through an `ExchangeSink`; all sessions share the one helper link.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "mcp/exchange_sink.h"
#include "mcp/helper_link.h"
#include "mcp/server.h"
#include "net/server.h"

namespace mcp {

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port
    std::string token;
    std::optional<std::string> operator_name;
    std::size_t max_request = 8 * 1024 * 1024;
    int max_concurrent = 8;
};

class HttpTransport {
  public:
    static common::Result<std::unique_ptr<HttpTransport>> start(HttpOptions options,
                                                                HelperLink& helper);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // "http://127.0.0.1:PORT/mcp"
    std::string url() const { return http_->url() + "/mcp"; }

    // Stops serving HTTP and drops every session's calls not yet sent. True when no call
    // runs (else the process should end without waiting for the helper).
    bool stop();

  private:
    struct Session {
        ExchangeSink sink;
        std::unique_ptr<Server> server;
    };

    HttpTransport(HttpOptions options, HelperLink& helper);
    void post(net::Request request, std::shared_ptr<net::Exchange> exchange);
    void end_session(net::Request request, std::shared_ptr<net::Exchange> exchange);
    std::unique_ptr<Session> new_session();
    // The session the request goes to, or the refusal it gets.
    Session* session_for(const net::Request& request, bool initialize, bool modern,
                         std::vector<net::Header>& answer_headers, net::Response& refusal);

    HttpOptions options_;
    HelperLink& helper_;
    std::mutex mutex_;  // guards the sessions
    std::map<std::string, std::unique_ptr<Session>> sessions_;
    std::unique_ptr<Session> default_session_;
    std::unique_ptr<net::Server> http_;  // last: it stops before the sessions go
};

}  // namespace mcp
