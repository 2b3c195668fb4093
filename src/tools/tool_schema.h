// The MCP face of a row of the tool table: the JSON Schema of the tool's arguments, put
// together from the row's own arguments, the shared arguments it takes and the schema parts
// they refer to, and its hints as MCP annotations.
//
// A schema is an object schema whose "properties" holds every argument and whose
// "required", when any is, lists the required ones in the row's order; no `$ref` is left in
// it. The steps of a batch are described each as the tool it names, with that tool's own
// arguments. No schema gives a list of types (some model APIs refuse one): a value of several
// types is an `anyOf`. A row whose texts are not JSON, refer to a part the table lacks or name an
// argument twice gets an error naming the row. Pure functions; any thread.
#pragma once

#include "common/error.h"
#include "common/json_fwd.h"
#include "tools/tool_row.h"

namespace tools {

// REQUIRES: `row.mcp`.
common::Result<common::Json> input_schema(const ToolRow& row);

// The four MCP annotations, each stated: "readOnlyHint", "destructiveHint",
// "idempotentHint" and "openWorldHint".
common::Json annotations(const Hints& hints);

}  // namespace tools
