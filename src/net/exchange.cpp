#include "net/exchange.h"

#include "net/connection.h"

namespace net {

Exchange::Exchange(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}

Exchange::~Exchange() {
    if (state_ == State::unanswered) {
        respond(text_response(500, "the server gave no answer"));
    } else if (state_ == State::streaming) {
        end();
    }
}

bool Exchange::respond(Response response) {
    std::lock_guard lock(mutex_);
    if (state_ != State::unanswered) return false;
    state_ = State::done;
    std::size_t length = response.body.size();
    if (!connection_->post(OutFrame::head_of(response.status, std::move(response.content_type),
                                             std::move(response.headers), length))) {
        return false;
    }
    return connection_->post(OutFrame::of(OutFrame::Kind::end, std::move(response.body)));
}

bool Exchange::start_stream(int status, std::string content_type, std::vector<Header> headers) {
    std::lock_guard lock(mutex_);
    if (state_ != State::unanswered) return false;
    state_ = State::streaming;
    return connection_->post(
        OutFrame::head_of(status, std::move(content_type), std::move(headers), std::nullopt));
}

bool Exchange::send(std::string chunk) {
    std::lock_guard lock(mutex_);
    if (state_ != State::streaming) return false;
    return connection_->post(OutFrame::of(OutFrame::Kind::data, std::move(chunk)));
}

bool Exchange::end() {
    std::lock_guard lock(mutex_);
    if (state_ != State::streaming) return false;
    state_ = State::done;
    return connection_->post(OutFrame::of(OutFrame::Kind::end));
}

bool Exchange::closed() const {
    return connection_->outbox.closed();
}

void Exchange::on_close(std::function<void()> callback) {
    connection_->on_early_close = std::move(callback);
}

}  // namespace net
