// Error values for the whole helper.
//
// An `Error` is a message with an ordered chain of causes, innermost last. It renders as
// "message: cause: cause", which is the text the wire carries for a failed operation.
// Functions that can fail return `Result<T>` (a `std::expected<T, Error>` that must be read);
// nothing throws across a module boundary.
#pragma once

#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace common {

class Error {
  public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}
    Error(std::string message, std::string cause) : message_(std::move(message)) {
        causes_.push_back(std::move(cause));
    }

    // The system error `errno_value` as text ("No such file or directory (os error 2)").
    static Error from_errno(int errno_value);
    // `message` with the system error as its cause.
    static Error with_errno(std::string message, int errno_value);

    const std::string& message() const { return message_; }
    const std::vector<std::string>& causes() const { return causes_; }

    // Adds an underlying cause after the ones already present.
    Error& caused_by(std::string cause) {
        causes_.push_back(std::move(cause));
        return *this;
    }
    // Wraps this error as the cause of a new, outer message.
    Error context(std::string outer) const;

    std::string render() const;

    bool operator==(const Error&) const = default;

  private:
    std::string message_;
    std::vector<std::string> causes_;
};

// A value or the error of why there is none. It is `std::expected` in all but one thing: a
// result left unread does not compile, so no failure is dropped by forgetting to look.
template <typename T>
class [[nodiscard]] Result : public std::expected<T, Error> {
  public:
    using Base = std::expected<T, Error>;
    using Base::Base;
    // The monadic members (`transform`, `and_then`) answer the plain `std::expected`.
    Result(Base base) : Base(std::move(base)) {}
};

using Status = Result<void>;

inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected(Error(std::move(message)));
}
inline std::unexpected<Error> fail(Error error) {
    return std::unexpected(std::move(error));
}

}  // namespace common

// Propagates the error of an expected-valued expression, else yields its value.
// Uses a GNU statement expression, which both g++ and clang accept.
#define TRY(expr)                                                                 \
    ({                                                                            \
        auto&& try_result_ = (expr);                                              \
        if (!try_result_) return std::unexpected(std::move(try_result_).error()); \
        std::move(try_result_).value();                                           \
    })
