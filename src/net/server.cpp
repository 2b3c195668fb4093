#include "net/server.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <utility>

#include "common/file_descriptor.h"
#include "net/connection.h"
#include "net/frame_writer.h"
#include "net/outbox.h"
#include "net/request_checks.h"
#include "net/request_headers.h"

namespace net {

namespace {

int lws_callback(lws* wsi, lws_callback_reasons reason, void* /*user*/, void* in,
                 std::size_t length) {
    int handled = Server::callback(wsi, static_cast<int>(reason), in, length);
    if (handled != 1) return handled < 0 ? -1 : 0;
    return lws_callback_http_dummy(wsi, reason, nullptr, in, length);
}

const lws_protocols kProtocols[] = {
    {"nivra-net", lws_callback, 0, 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

std::string method_name(lws* wsi) {
    char* uri = nullptr;
    int length = 0;
    switch (lws_http_get_uri_and_method(wsi, &uri, &length)) {
        case LWSHUMETH_GET:
            return "GET";
        case LWSHUMETH_POST:
            return "POST";
        case LWSHUMETH_OPTIONS:
            return "OPTIONS";
        case LWSHUMETH_PUT:
            return "PUT";
        case LWSHUMETH_PATCH:
            return "PATCH";
        case LWSHUMETH_DELETE:
            return "DELETE";
        case LWSHUMETH_HEAD:
            return "HEAD";
        default:
            return "";
    }
}

std::optional<std::size_t> content_length(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::size_t value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

// Counts `written` more bytes of `frame` as sent, and puts the frame back in front of the
// outbox while some remain. True once the frame has been written in full.
bool count_written(Connection& connection, OutFrame& frame, long written) {
    connection.sent += static_cast<std::size_t>(written);
    if (connection.sent < frame.data.size()) {
        connection.outbox.push_front(std::move(frame));
        return false;
    }
    connection.sent = 0;
    return true;
}

// Whether `port` can be listened on at `address`, asked of the system before libwebsockets
// is (its own failure to bind says less, and leaks). SO_REUSEADDR as libwebsockets sets it.
common::Status port_free(const LoopbackAddress& address, int port) {
    if (port == 0) return {};
    common::FileDescriptor probe(
        ::socket(address.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!probe.valid())
        return common::fail(common::Error::with_errno("cannot make a socket", errno));
    int on = 1;
    ::setsockopt(probe.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (address.ipv6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET6, address.ip.c_str(), &v6->sin6_addr);
        length = sizeof *v6;
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, address.ip.c_str(), &v4->sin_addr);
        length = sizeof *v4;
    }
    if (::bind(probe.get(), reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        return common::fail(common::Error::with_errno(
            fmt::format("cannot listen on {}", http_url(address, port)), errno));
    }
    return {};
}

Response body_too_large(std::size_t cap) {
    return text_response(413, fmt::format("the request is larger than {} bytes", cap));
}

}  // namespace

common::Result<std::unique_ptr<Server>> Server::start(ServerOptions options,
                                                      std::vector<HttpRoute> http_routes,
                                                      std::vector<WebSocketRoute> socket_routes) {
    LoopbackAddress address = TRY(loopback_address(options.host));
    std::unique_ptr<Server> server(new Server(std::move(options), std::move(http_routes),
                                              std::move(socket_routes), std::move(address)));
    TRY(server->listen());
    return server;
}

Server::Server(ServerOptions options, std::vector<HttpRoute> http_routes,
               std::vector<WebSocketRoute> socket_routes, LoopbackAddress address)
    : options_(std::move(options)),
      http_routes_(std::move(http_routes)),
      socket_routes_(std::move(socket_routes)),
      address_(std::move(address)) {
    for (const char* always : {"content-type", "accept", "origin"}) {
        options_.kept_headers.emplace_back(always);
    }
}

common::Status Server::listen() {
    TRY(port_free(address_, options_.port));
    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info{};
    info.port = options_.port;
    info.iface = address_.ip.c_str();
    info.protocols = kProtocols;
    info.user = this;
    info.options = LWS_SERVER_OPTION_VALIDATE_UTF8;
    if (!address_.ipv6) info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
    info.max_http_header_data = 16 * 1024;
    context_ = lws_create_context(&info);
    lws_vhost* vhost = context_ ? lws_get_vhost_by_name(context_, "default") : nullptr;
    port_ = vhost ? lws_get_vhost_listen_port(vhost) : 0;
    if (port_ <= 0) {
        if (context_ != nullptr) lws_context_destroy(context_);
        context_ = nullptr;
        return common::fail(fmt::format("cannot listen on {}: the port may be taken",
                                        http_url(address_, options_.port)));
    }
    wakeup_ = std::make_shared<ServiceWakeup>(context_);
    service_ = std::thread([this] {
        while (!stopping_ && lws_service(context_, 0) >= 0) {
        }
    });
    return {};
}

Server::~Server() {
    if (context_ == nullptr) return;
    stopping_ = true;
    lws_cancel_service(context_);
    service_.join();
    wakeup_->detach();
    lws_context_destroy(context_);
}

int Server::callback(lws* wsi, int reason, void* in, std::size_t length) {
    auto* server = static_cast<Server*>(lws_context_user(lws_get_context(wsi)));
    if (server == nullptr) return 1;
    switch (static_cast<lws_callback_reasons>(reason)) {
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
            server->on_wakeup();
            return 0;
        case LWS_CALLBACK_HTTP:
            return server->on_http_request(wsi, static_cast<const char*>(in));
        case LWS_CALLBACK_HTTP_BODY:
            return server->on_http_body(wsi, in, length);
        case LWS_CALLBACK_HTTP_BODY_COMPLETION:
            return server->on_http_body_complete(wsi);
        case LWS_CALLBACK_HTTP_WRITEABLE:
            return server->on_http_writable(wsi);
        case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
            return server->on_upgrade(wsi);
        case LWS_CALLBACK_ESTABLISHED:
            return server->on_socket_open(wsi);
        case LWS_CALLBACK_RECEIVE:
            return server->on_socket_receive(wsi, in, length);
        case LWS_CALLBACK_SERVER_WRITEABLE:
            return server->on_socket_writable(wsi);
        case LWS_CALLBACK_CLOSED_HTTP:
        case LWS_CALLBACK_CLOSED:
            server->on_closed(wsi);
            return 1;
        default:
            return 1;
    }
}

void Server::on_wakeup() {
    for (const std::shared_ptr<Connection>& connection : wakeup_->take_ready()) {
        if (connection->wsi != nullptr) lws_callback_on_writable(connection->wsi);
    }
}

std::shared_ptr<Connection> Server::find(lws* wsi) const {
    auto found = connections_.find(wsi);
    return found == connections_.end() ? nullptr : found->second;
}

std::shared_ptr<Connection> Server::open_connection(lws* wsi, std::string method,
                                                    std::string path) {
    auto connection = std::make_shared<Connection>(wakeup_);
    connection->wsi = wsi;
    connection->request.method = std::move(method);
    connection->request.path = std::move(path);
    connection->request.query = request_query(wsi);
    for (const std::string& name : options_.kept_headers) {
        if (auto value = request_header(wsi, name)) {
            connection->request.headers.push_back({name, std::move(*value)});
        }
    }
    connections_[wsi] = connection;
    return connection;
}

std::optional<Response> Server::refusal(const Connection& connection, bool web_socket) const {
    const Request& request = connection.request;
    if (!origin_allowed(request.header("origin"), port_, options_.extra_origins)) {
        return text_response(403, "requests from this origin are not served");
    }
    if (options_.query_token && !query_token_matches(request.query, *options_.query_token)) {
        return text_response(403, "a valid token is required");
    }
    if (options_.bearer_token &&
        !bearer_matches(request_header(connection.wsi, "authorization"), *options_.bearer_token)) {
        Response response = text_response(401, "a valid bearer token is required");
        response.headers.push_back({"www-authenticate", "Bearer"});
        return response;
    }
    if (!web_socket && connection.http_route == nullptr) {
        std::string allowed;
        for (const HttpRoute& route : http_routes_) {
            if (route.path != request.path) continue;
            allowed += (allowed.empty() ? "" : ", ") + route.method;
        }
        if (allowed.empty()) return text_response(404, "not found");
        Response response = text_response(405, "method not allowed");
        response.headers.push_back({"allow", allowed});
        return response;
    }
    if (web_socket && connection.socket_route == nullptr) return text_response(404, "not found");
    if (active_ >= options_.max_concurrent) {
        Response response = text_response(503, "too many requests at once");
        response.headers.push_back({"retry-after", "1"});
        return response;
    }
    return std::nullopt;
}

}  // namespace net

namespace net {

int Server::on_http_request(lws* wsi, const char* path) {
    auto connection = open_connection(wsi, method_name(wsi), path != nullptr ? path : "");
    const Request& request = connection->request;
    auto route = std::ranges::find_if(http_routes_, [&](const HttpRoute& candidate) {
        return candidate.method == request.method && candidate.path == request.path;
    });
    connection->http_route = route == http_routes_.end() ? nullptr : &*route;
    auto length = content_length(request_header(wsi, "content-length"));
    bool chunked = !length && request_header(wsi, "transfer-encoding");
    bool body_follows = length.value_or(0) > 0 || chunked;
    if (auto refused = refusal(*connection, false)) {
        // Whatever body follows is not read: the connection closes after the answer.
        connection->close_after = body_follows;
        refuse(*connection, std::move(*refused));
        return 0;
    }
    connection->counted = true;
    ++active_;
    if (length.value_or(0) > options_.max_body) {
        connection->close_after = true;
        refuse(*connection, body_too_large(options_.max_body));
        return 0;
    }
    // libwebsockets reads a request body of declared length only.
    if (chunked) {
        connection->close_after = true;
        refuse(*connection, text_response(411, "a request body needs a Content-Length"));
        return 0;
    }
    if (!body_follows) dispatch(*connection);
    return 0;
}

int Server::on_http_body(lws* wsi, const void* data, std::size_t length) {
    auto connection = find(wsi);
    if (connection == nullptr || connection->refused) return 0;
    if (connection->request.body.size() + length > options_.max_body) {
        connection->close_after = true;
        refuse(*connection, body_too_large(options_.max_body));
        return 0;
    }
    connection->request.body.append(static_cast<const char*>(data), length);
    return 0;
}

int Server::on_http_body_complete(lws* wsi) {
    auto connection = find(wsi);
    if (connection != nullptr && !connection->refused && !connection->dispatched) {
        dispatch(*connection);
    }
    return 0;
}

void Server::refuse(Connection& connection, Response response) {
    connection.refused = true;
    Exchange(connection.shared_from_this()).respond(std::move(response));
}

void Server::dispatch(Connection& connection) {
    connection.dispatched = true;
    // A handler may take its time (a long call); only the client's leaving ends the wait.
    lws_set_timeout(connection.wsi, NO_PENDING_TIMEOUT, 0);
    auto exchange = std::make_shared<Exchange>(connection.shared_from_this());
    connection.http_route->handler(std::move(connection.request), std::move(exchange));
}

int Server::on_http_writable(lws* wsi) {
    auto connection = find(wsi);
    if (connection == nullptr) return 0;
    std::optional<OutFrame> frame = connection->outbox.pop();
    if (!frame) return 0;
    if (frame->kind == OutFrame::Kind::head) {
        if (!write_head(wsi, *frame)) return -1;
        connection->streaming = !frame->content_length;
    } else {
        long written = write_body_piece(wsi, *frame, connection->sent);
        if (written < 0) return -1;
        const bool last = frame->kind == OutFrame::Kind::end;
        if (count_written(*connection, *frame, written) && last) {
            bool close = connection->close_after || connection->streaming;
            release(wsi);
            if (close || lws_http_transaction_completed(wsi) != 0) return -1;
            return 0;
        }
    }
    if (connection->outbox.size() > 0) lws_callback_on_writable(wsi);
    return 0;
}

// The connection's answer is complete or it has closed: its place is free and its handles
// see it closed.
void Server::release(lws* wsi) {
    auto connection = find(wsi);
    if (connection == nullptr) return;
    connections_.erase(wsi);
    connection->outbox.close();
    connection->wsi = nullptr;
    if (connection->counted) --active_;
    connection->counted = false;
}

void Server::on_closed(lws* wsi) {
    auto connection = find(wsi);
    if (connection == nullptr) return;
    release(wsi);
    if (connection->on_early_close) std::exchange(connection->on_early_close, {})();
    const WebSocketRoute* route = connection->socket_route;
    if (connection->socket && route != nullptr && route->on_close)
        route->on_close(connection->socket);
    connection->socket.reset();
}

int Server::on_upgrade(lws* wsi) {
    auto connection = open_connection(wsi, "GET", request_path(wsi));
    auto route = std::ranges::find_if(socket_routes_, [&](const WebSocketRoute& candidate) {
        return candidate.path == connection->request.path;
    });
    connection->socket_route = route == socket_routes_.end() ? nullptr : &*route;
    bool accepted =
        !refusal(*connection, true) && (!connection->socket_route->accept ||
                                        connection->socket_route->accept(connection->request));
    if (!accepted) {
        release(wsi);
        return -1;
    }
    connection->counted = true;
    ++active_;
    return 0;
}

int Server::on_socket_open(lws* wsi) {
    auto connection = find(wsi);
    if (connection == nullptr) return -1;
    connection->socket = std::make_shared<WebSocket>(connection, connection->request);
    if (connection->socket_route->on_open) connection->socket_route->on_open(connection->socket);
    return 0;
}

int Server::on_socket_receive(lws* wsi, const void* data, std::size_t length) {
    auto connection = find(wsi);
    if (connection == nullptr) return -1;
    if (lws_is_first_fragment(wsi)) {
        connection->message.clear();
        connection->message_binary = lws_frame_is_binary(wsi) != 0;
    }
    if (connection->message.size() + length > options_.max_body) {
        lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
        return -1;
    }
    connection->message.append(static_cast<const char*>(data), length);
    if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) > 0) return 0;
    WebSocketMessage message{connection->message_binary, std::exchange(connection->message, {})};
    if (connection->socket_route->on_message) {
        connection->socket_route->on_message(connection->socket, std::move(message));
    }
    return 0;
}

int Server::on_socket_writable(lws* wsi) {
    auto connection = find(wsi);
    if (connection == nullptr) return 0;
    std::optional<OutFrame> frame = connection->outbox.pop();
    if (!frame) return 0;
    if (frame->kind == OutFrame::Kind::close) {
        lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
        return -1;
    }
    long written = write_message_piece(wsi, *frame, connection->sent);
    if (written < 0) return -1;
    count_written(*connection, *frame, written);
    if (connection->outbox.size() > 0) lws_callback_on_writable(wsi);
    return 0;
}

}  // namespace net
