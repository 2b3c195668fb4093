// The MCP tools the server offers: one per helper tool of the "tool" operation and one per
// other operation, each with a description an agent can act on and a JSON Schema of its
// arguments, read from the rows of the table of tools (tools/tool_table.h) that are offered
// over MCP, in the table's order. The schemas only describe: arguments reach the helper as
// the client sent them, and the helper's own typing rules decide (a member of the wrong type
// counts as absent). Built once; read-only afterwards and safe to share between threads.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/json_fwd.h"

namespace mcp {

struct ToolSpec {
    std::string name;  // the MCP tool name; for "op" "tool" also the helper's tool name
    std::string op;    // the helper operation: "tool", "list_apps", "resolve", "permissions"
};

std::span<const ToolSpec> tool_catalog();
const ToolSpec* find_tool(std::string_view name);

// The tools/list result, compact JSON text.
const std::string& tools_list_result();

}  // namespace mcp
