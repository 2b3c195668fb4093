// A small HTTP and WebSocket server on the loopback interface, over libwebsockets.
//
// What it promises:
// - It listens on a loopback address only (net/loopback_address.h); any other host is
//   refused before anything listens.
// - Requests are routed by method and exact path. Before a handler sees one, it must pass,
//   in this order: its `Origin` (net/request_checks.h; 403), the bearer token when one is
//   set (401, with `WWW-Authenticate: Bearer`), its route (404; 405 with `Allow`), the cap on
//   concurrent requests (503), and the cap on its body (413, before the body is read). A
//   body must have a declared length (411 otherwise: libwebsockets reads no chunked body).
//   WebSocket upgrades pass the same checks and the route's own `accept`; a refused upgrade is
//   closed.
// - The concurrent places count HTTP requests from their arrival until their answer is
//   written (streams included) and open WebSockets.
// - Handlers run on the server's one service thread and must not block it; they answer
//   through the `Exchange` they are given, from any thread (net/exchange.h), and WebSockets
//   are written from any thread (net/web_socket.h).
// - The destructor closes every connection and returns once the service thread has ended;
//   handles that outlive the server then report every send as failed.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common/error.h"
#include "net/exchange.h"
#include "net/http_message.h"
#include "net/loopback_address.h"
#include "net/web_socket.h"

struct lws;
struct lws_context;

namespace net {

using HttpHandler = std::function<void(Request request, std::shared_ptr<Exchange> exchange)>;

struct HttpRoute {
    std::string method;
    std::string path;
    HttpHandler handler;
};

struct WebSocketRoute {
    std::string path;
    // Whether to accept the upgrade; absent: accept.
    std::function<bool(const Request&)> accept;
    std::function<void(const std::shared_ptr<WebSocket>&)> on_open;
    std::function<void(const std::shared_ptr<WebSocket>&, WebSocketMessage)> on_message;
    std::function<void(const std::shared_ptr<WebSocket>&)> on_close;
};

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port, see Server::port
    std::optional<std::string> bearer_token;
    // A token the query must carry ("?token=..."), for pages a person opens from a printed
    // URL: checked right after the Origin, before the routes, so a request without it gets
    // 403 whatever its path.
    std::optional<std::string> query_token;
    std::vector<std::string> extra_origins;  // allowed besides the server's own
    // Headers the handlers read (lower case), besides content-type, accept and origin,
    // which every request keeps.
    std::vector<std::string> kept_headers;
    std::size_t max_body = 8 * 1024 * 1024;  // a request body or a received WebSocket message
    int max_concurrent = 8;
};

class Connection;
class ServiceWakeup;

class Server {
  public:
    static common::Result<std::unique_ptr<Server>> start(ServerOptions options,
                                                         std::vector<HttpRoute> http_routes,
                                                         std::vector<WebSocketRoute> socket_routes);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string url() const { return http_url(address_, port_); }

    // The libwebsockets callback, which forwards to the members below.
    static int callback(lws* wsi, int reason, void* in, std::size_t length);

  private:
    Server(ServerOptions options, std::vector<HttpRoute> http_routes,
           std::vector<WebSocketRoute> socket_routes, LoopbackAddress address);
    common::Status listen();

    void on_wakeup();
    int on_http_request(lws* wsi, const char* path);
    int on_http_body(lws* wsi, const void* data, std::size_t length);
    int on_http_body_complete(lws* wsi);
    int on_http_writable(lws* wsi);
    int on_upgrade(lws* wsi);
    int on_socket_open(lws* wsi);
    int on_socket_receive(lws* wsi, const void* data, std::size_t length);
    int on_socket_writable(lws* wsi);
    void on_closed(lws* wsi);

    // The status a request is refused with by the checks, or none.
    std::optional<Response> refusal(const Connection& connection, bool web_socket) const;
    void refuse(Connection& connection, Response response);
    void dispatch(Connection& connection);
    void release(lws* wsi);
    std::shared_ptr<Connection> find(lws* wsi) const;
    std::shared_ptr<Connection> open_connection(lws* wsi, std::string method, std::string path);

    ServerOptions options_;
    std::vector<HttpRoute> http_routes_;
    std::vector<WebSocketRoute> socket_routes_;
    LoopbackAddress address_;
    int port_ = 0;
    lws_context* context_ = nullptr;
    std::shared_ptr<ServiceWakeup> wakeup_;
    std::thread service_;
    std::atomic<bool> stopping_ = false;

    // Service thread only.
    std::unordered_map<lws*, std::shared_ptr<Connection>> connections_;
    int active_ = 0;
};

}  // namespace net
