// The 2026-07-28 revision's rule for HTTP: a request's mirrored headers must say what its
// body says, so that nothing routing on the headers sees another request than the server
// runs. Pure functions.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "net/http_message.h"

namespace mcp {

// Why the headers of `request` do not match `message` (one parsed request), or none when
// they do: `MCP-Protocol-Version` must equal `_meta`'s "io.modelcontextprotocol/protocolVersion",
// `Mcp-Method` the method, and for tools/call, resources/read and prompts/get `Mcp-Name`
// the name (or uri); a value may come in the "=?base64?...?=" form.
std::optional<std::string> header_mismatch(const net::Request& request,
                                           const common::Json& message);

}  // namespace mcp
