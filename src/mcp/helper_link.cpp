#include "mcp/helper_link.h"

#include "common/json.h"
#include "mcp/state_id_tag.h"

namespace mcp {

HelperLink::HelperLink(HelperCommand command) : command_(std::move(command)) {}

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

common::Status HelperLink::ensure_child() {
    if (child_ && child_->ended()) child_.reset();
    if (child_) return {};
    auto started = HelperProcess::start(command_.program, command_.arguments);
    if (!started) return common::fail(started.error().context("cannot start the helper"));
    child_.emplace(std::move(*started));
    tag_ = new_child_tag();
    ++generation_;
    return {};
}

common::Result<HelperAnswer> HelperLink::call(const RequestBuilder& build) {
    std::lock_guard lock(mutex_);
    for (int attempt = 0;; ++attempt) {
        TRY(ensure_child());
        common::Json request = build(tag_);
        request["id"] = next_id_++;
        // The helper answers every request line with one line, in order, and we send one
        // line at a time: the next line is this request's answer.
        std::optional<std::string> line;
        if (child_->send(common::to_json(request))) line = child_->read_line();
        if (line) return HelperAnswer{std::move(*line), tag_};
        const std::optional<int> status = child_->end();
        child_.reset();
        if (status == 0 && attempt == 0) continue;  // it had stopped reading: never served
        return common::fail(
            "the helper ended during this call, so its outcome is unknown; it is started again "
            "on the next call: call computer_get_state to see the current state");
    }
}

}  // namespace mcp
