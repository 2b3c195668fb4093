// JSON-RPC 2.0 messages as MCP exchanges them: telling requests, notifications and
// responses apart, and writing the response lines. Pure functions.
//
// A response carries its request's id exactly as the client wrote it: the id's own text is
// echoed byte for byte, since a parsed value would round an integer beyond 64 bits (and
// rewrite a string's escapes), and JSON-RPC wants the response id to equal the request's.
#pragma once

#include <functional>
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
// MCP's own: the request asks for a protocol revision this server does not speak.
inline constexpr int kUnsupportedProtocolVersion = -32022;

// A request id: its value, and its text as the client wrote it.
struct RequestId {
    common::Json value;  // a string or number; null when the message has no usable id
    std::string text = "null";

    // What tells one request from another (to match a cancellation to its request): the
    // same for two spellings of one value that the reader holds exactly ("\u0061" and "a",
    // 1.50 and 1.5), and the text itself for an integer too large to hold.
    std::string key() const;
};

// The id whose value is `value` and whose text is `text`.
RequestId request_id(const common::Json& value, std::string_view text);

struct Message {
    enum class Kind { request, notification, response, invalid };
    Kind kind = Kind::invalid;
    RequestId id;  // a request's id (string or number); null otherwise
    std::string method;
    common::Json params;           // null when absent
    std::string_view params_text;  // the text of "params", a view into the message's text
};

// Classifies one parsed message; `text` is the message's own text (which parses to `value`).
// An object without "jsonrpc": "2.0", or with a "method" that is not a string, or a request
// id that is neither a string nor a number, is invalid; its id is kept when it has a usable
// one, so the error can name it.
Message classify(common::Json value, std::string_view text);

// The text of member `key` of the object written in `text`; empty when there is none.
std::string_view member_text(std::string_view text, std::string_view key);

// {"id": id, "jsonrpc": "2.0", "result": result} with `result_json` written as it is.
std::string result_line(const RequestId& id, std::string_view result_json);
// The same with the result's JSON text appended to the line by `append_result`, so that a
// large result is written once, in its place.
using ResultWriter = std::function<void(std::string& line)>;
std::string result_line(const RequestId& id, const ResultWriter& append_result);
// {"error": {"code": code, "message": message}, "id": id, "jsonrpc": "2.0"}
std::string error_line(const RequestId& id, int code, std::string_view message);
// The same with the error's "data", unless `data` is null.
std::string error_line(const RequestId& id, int code, std::string_view message,
                       const common::Json& data);

// {"jsonrpc": "2.0", "method": method, "params": params} with `params_json` written as it is.
std::string notification_line(std::string_view method, std::string_view params_json);

}  // namespace mcp::rpc
