#include "mcp/helper_link.h"

#include "common/json.h"
#include "mcp/state_id_tag.h"

namespace mcp {

HelperLink::HelperLink(HelperCommand command, common::Clock& clock,
                       std::chrono::nanoseconds idle_limit)
    : command_(std::move(command)), clock_(clock), idle_limit_(idle_limit) {}

common::Status HelperLink::start() {
    std::lock_guard lock(mutex_);
    return ensure_child();
}

std::optional<int> HelperLink::child_pid() {
    std::lock_guard lock(mutex_);
    if (!child_) return std::nullopt;
    return child_->pid();
}

std::uint64_t HelperLink::generation() {
    std::lock_guard lock(mutex_);
    return generation_;
}

void HelperLink::retire_child() {
    child_.reset();
}

common::Status HelperLink::ensure_child() {
    if (child_ && (child_->ended() || clock_.now() - last_used_ >= idle_limit_)) retire_child();
    if (child_) return {};
    auto started = HelperProcess::start(command_.program, command_.arguments);
    if (!started) return common::fail(started.error().context("cannot start the helper"));
    child_.emplace(std::move(*started));
    tag_ = new_child_tag();
    ++generation_;
    last_used_ = clock_.now();
    return {};
}

common::Result<HelperAnswer> HelperLink::call(const RequestBuilder& build) {
    std::lock_guard lock(mutex_);
    // A child that died since the last call may still have taken our line into its pipe
    // buffer without reading it; the write then fails or the read sees the end. Only the
    // first case proves the request was never read, so only it is sent again.
    for (int attempt = 0;; ++attempt) {
        TRY(ensure_child());
        common::Json request = build(tag_);
        request["id"] = next_id_++;
        if (!child_->send(common::to_json(request))) {
            retire_child();
            if (attempt == 0) continue;
            return common::fail(
                "the helper could not be reached; it is started again on the next call");
        }
        // The helper answers every request line with one line, in order, and we send one
        // line at a time: the next line is this request's answer.
        if (auto line = child_->read_line()) {
            last_used_ = clock_.now();
            return HelperAnswer{std::move(*line), tag_};
        }
        retire_child();
        return common::fail(
            "the helper ended during this call, so its outcome is unknown; it is started again "
            "on the next call: call computer_get_state to see the current state");
    }
}

}  // namespace mcp
