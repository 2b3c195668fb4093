// JSON-RPC 2.0 messages as MCP exchanges them: telling requests, notifications and
// responses apart, and writing the response lines. Pure functions.
#pragma once

#include <string>
#include <string_view>

#include "common/json.h"

namespace mcp::rpc {

// The standard error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;

struct Message {
    enum class Kind { request, notification, response, invalid };
    Kind kind = Kind::invalid;
    common::Json id;  // a request's id (string or number); null otherwise
    std::string method;
    common::Json params;  // null when absent
};

// Classifies one parsed message. An object without "jsonrpc": "2.0", or with a "method"
// that is not a string, or a request id that is neither a string nor a number, is invalid;
// its id is kept when it has a usable one, so the error can name it.
Message classify(common::Json value);

// {"id": id, "jsonrpc": "2.0", "result": result} with `result_json` written as it is.
std::string result_line(const common::Json& id, std::string_view result_json);
// {"error": {"code": code, "message": message}, "id": id, "jsonrpc": "2.0"}
std::string error_line(const common::Json& id, int code, std::string_view message);

}  // namespace mcp::rpc
