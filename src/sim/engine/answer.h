// What the desktop's engine answers one request, and the accessibility errors it carries.
//
// An answer is exactly one of: a value; a value already written as compact JSON text; an
// accessibility error code; a failure, whose rendered text the wire carries as "error"; or
// no answer at all (an application that hangs answers nothing, and the caller's timeout
// decides). `Desktop` writes it as the answer line (docs/desktop-protocol.md).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <variant>

#include "common/error.h"
#include "common/json.h"

namespace sim {

// An accessibility failure: the code the platform's accessibility calls return.
struct AxError {
    std::int32_t code = 0;
    bool operator==(const AxError&) const = default;
};

inline constexpr AxError kAxFailure{-25200};
inline constexpr AxError kAxIllegalArgument{-25201};
inline constexpr AxError kAxInvalidElement{-25202};
inline constexpr AxError kAxAttributeUnsupported{-25205};
inline constexpr AxError kAxActionUnsupported{-25206};
inline constexpr AxError kAxApiDisabled{-25211};
inline constexpr AxError kAxNoValue{-25212};

// The outcome of an accessibility call: its value, else the code it fails with.
template <typename T>
using AxResult = std::expected<T, AxError>;
using AxStatus = AxResult<void>;

// A value already written as compact JSON text: large answers skip building the value.
struct ValueText {
    std::string json;
};

// No answer at all.
struct NoAnswer {};

struct Answer {
    std::variant<common::Json, ValueText, AxError, common::Error, NoAnswer> kind;

    static Answer of(common::Json value) {
        return Answer{decltype(kind)(std::in_place_type<common::Json>, std::move(value))};
    }
    static Answer of_text(std::string json) { return Answer{ValueText{std::move(json)}}; }
    static Answer ax_error(AxError error) { return Answer{error}; }
    static Answer fail(common::Error error) { return Answer{std::move(error)}; }
    static Answer fail(std::string text) { return fail(common::Error(std::move(text))); }
    static Answer none() { return Answer{NoAnswer{}}; }

    // A value or a failure.
    static Answer from(common::Result<common::Json> result) {
        return result ? of(std::move(*result)) : fail(std::move(result).error());
    }
    // A value or an accessibility error.
    static Answer from(AxResult<common::Json> result) {
        return result ? of(std::move(*result)) : ax_error(result.error());
    }
    // Done (the wire's 0) or an accessibility error.
    static Answer from(AxStatus status) { return status ? of(0) : ax_error(status.error()); }
};

}  // namespace sim
