// The limit nivra-mcp sets on a batch of steps (computer_steps) beyond the helper's own:
// MCP clients give up on a call they get no answer to within 60 s, and a client that was
// told the call failed while the helper went on and did every step misleads its model. So
// the wait steps of one batch may add up to 45 s through MCP, each counted as the helper
// runs it (its default when it names none, cut to the longest wait), and a batch that waits
// longer is refused before anything runs. Pure functions.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "common/json_fwd.h"
#include "mcp/tool_catalog.h"

namespace mcp {

inline constexpr std::chrono::milliseconds kLongestBatchWait = std::chrono::seconds(45);

// How long the wait steps of a batch with these arguments wait, all together.
std::chrono::milliseconds batch_wait(const common::Json& arguments);

// The text of the tool error that refuses a call of `tool` with `arguments` before it is
// sent; none when it may be sent.
std::optional<std::string> batch_refusal(const ToolSpec& tool, const common::Json& arguments);

}  // namespace mcp
