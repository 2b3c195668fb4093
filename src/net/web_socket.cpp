#include "net/web_socket.h"

#include "net/connection.h"

namespace net {

WebSocket::WebSocket(std::shared_ptr<Connection> connection, Request request)
    : connection_(std::move(connection)), request_(std::move(request)) {}

bool WebSocket::send_text(std::string text) {
    return connection_->post(OutFrame::of(OutFrame::Kind::text, std::move(text)));
}

bool WebSocket::send_binary(std::string bytes) {
    return connection_->post(OutFrame::of(OutFrame::Kind::binary, std::move(bytes)));
}

bool WebSocket::close() {
    return connection_->post(OutFrame::of(OutFrame::Kind::close));
}

std::size_t WebSocket::pending() const {
    return connection_->outbox.size();
}

bool WebSocket::closed() const {
    return connection_->outbox.closed();
}

}  // namespace net
