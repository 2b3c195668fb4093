// What one request carries for the operations: the shared members with their defaults, and
// typed readers for the operation's arguments.
//
// Arguments are read member by member with a fixed JSON type. A member that is missing or of
// another type is absent (std::nullopt) and the caller's default applies; wrong types are
// never an error by themselves. A context lives for one request, on the request thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json_fwd.h"
#include "computer/request.h"

namespace computer {

struct RequestContext {
    std::string op;                     // "op", else empty
    common::Json args;                  // a copy of "args", else an empty object
    std::string session;                // "session", else empty
    std::optional<std::string> turn;    // "turn", else none
    std::string operator_name = "kov";  // "operator", else "kov"
    std::string tool;                   // "tool", else empty

    static RequestContext from_request(const Request& request);
};

// A JSON string member of `object`.
std::optional<std::string> arg_string(const common::Json& object, std::string_view name);
// A JSON true or false member.
std::optional<bool> arg_bool(const common::Json& object, std::string_view name);
// A JSON integer from 0 to 2^64 - 1; negative numbers and floats are absent.
std::optional<std::uint64_t> arg_count(const common::Json& object, std::string_view name);

}  // namespace computer
