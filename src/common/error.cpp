#include "common/error.h"

#include <cstring>

namespace common {

Error Error::from_errno(int errno_value) {
    // The cause reads like the operating system's own description, as the caller's logs
    // show it elsewhere: the text and the numeric code.
    return Error(std::string(std::strerror(errno_value)) + " (os error " +
                 std::to_string(errno_value) + ")");
}

Error Error::with_errno(std::string message, int errno_value) {
    return Error(std::move(message), from_errno(errno_value).message());
}

Error Error::context(std::string outer) const {
    Error wrapped(std::move(outer));
    wrapped.causes_.push_back(message_);
    wrapped.causes_.insert(wrapped.causes_.end(), causes_.begin(), causes_.end());
    return wrapped;
}

std::string Error::render() const {
    std::string text = message_;
    for (const auto& cause : causes_) {
        text += ": ";
        text += cause;
    }
    return text;
}

}  // namespace common
