// Translation of one MCP tools/call into one helper request, and of the helper's answer
// into the call's result.
//
// The request: the tool's operation, the client's arguments unchanged except for state
// identifiers (untagged for the child that receives them, see state_id_tag.h), and the
// session, turn and operator of the MCP session. The answer: the helper's result as text
// content, with a captured state split in three: its members other than the tree text and
// the pictures as one JSON text (with the state_id tagged), the tree text as a second text,
// and each picture as an image item so that a multimodal model sees it. A helper error is a
// tool result with isError true, its text unchanged: the agent reads and acts on it.
// Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json_fwd.h"
#include "mcp/tool_catalog.h"

namespace mcp {

struct CallContext {
    std::string session;
    std::optional<std::string> turn;
    std::optional<std::string> operator_name;
};

// The helper request for `tool` (without "id"). `arguments` is the client's arguments object.
common::Json helper_request(const ToolSpec& tool, const common::Json& arguments,
                            const CallContext& context, const std::string& tag);

// The CallToolResult (compact JSON text) for the helper's answer line, written by the child
// tagged `tag`. The answer is read once, and a picture's Base64 text is copied into the
// result once, as it is.
std::string call_tool_result(std::string_view answer_line, std::string_view tag);
// The same, appended to `out`.
void append_call_tool_result(std::string& out, std::string_view answer_line, std::string_view tag);

// A CallToolResult with isError true and `message` as its text.
std::string call_tool_error(std::string_view message);

}  // namespace mcp
