// The MCP face of a row of the tool table: the JSON Schema of the tool's arguments, put
// together from the row's own arguments, the shared arguments it takes and the schema parts
// they refer to, and its hints as MCP annotations.
//
// A schema is an object schema whose "properties" holds every argument and whose
// "required", when any is, lists the required ones in the row's order; no `$ref` is left in
// it. A row whose texts are not JSON, refer to a part the table lacks or name an argument
// twice gets an error naming the row. Pure functions; any thread.
#pragma once

#include "common/error.h"
#include "common/json_fwd.h"
#include "tools/tool_row.h"

namespace tools {

// REQUIRES: `row.mcp`.
common::Result<common::Json> input_schema(const ToolRow& row);

// {"readOnlyHint": ...}, and for a tool that is not read-only "destructiveHint" and
// "idempotentHint".
common::Json annotations(const Hints& hints);

}  // namespace tools
