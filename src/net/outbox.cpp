#include "net/outbox.h"

#include <libwebsockets.h>

#include <utility>

namespace net {

bool Outbox::push(OutFrame frame) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    frames_.push_back(std::move(frame));
    return true;
}

std::optional<OutFrame> Outbox::pop() {
    std::lock_guard lock(mutex_);
    if (frames_.empty()) return std::nullopt;
    OutFrame frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

void Outbox::push_front(OutFrame frame) {
    std::lock_guard lock(mutex_);
    if (!closed_) frames_.push_front(std::move(frame));
}

std::size_t Outbox::size() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}

void Outbox::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    frames_.clear();
}

bool Outbox::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

bool ServiceWakeup::wake(std::shared_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    if (context_ == nullptr) return false;
    ready_.push_back(std::move(connection));
    // Under the lock, so that the context cannot be destroyed between the check and the call.
    lws_cancel_service(context_);
    return true;
}

std::vector<std::shared_ptr<Connection>> ServiceWakeup::take_ready() {
    std::lock_guard lock(mutex_);
    return std::exchange(ready_, {});
}

void ServiceWakeup::detach() {
    std::lock_guard lock(mutex_);
    context_ = nullptr;
    ready_.clear();
}

}  // namespace net
