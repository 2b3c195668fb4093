// The arguments every tool call reads the same way, whatever its tool: whether the answering
// state has a screenshot, how many elements it numbers, and which window it captures. Read
// with the request's typing rules: a member of another type is absent and its default holds.
#pragma once

#include <cstdint>
#include <optional>

#include "common/json_fwd.h"
#include "computer/mac/get_state.h"

namespace computer {

struct ToolArguments {
    bool screenshot = true;
    std::uint64_t max_elements = mac::kDefaultMaxElements;
    // The low 32 bits of the `window` count.
    std::optional<std::uint32_t> window;

    static ToolArguments from_args(const common::Json& args);
};

}  // namespace computer
