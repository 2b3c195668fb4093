/*
 * Turns a call's JSON arguments into typed values, with the struct's defaults where a member is
 * absent.
 */
#include "computer/tool_arguments.h"

#include <nlohmann/json.hpp>

#include "computer/request_context.h"

namespace computer {

ToolArguments ToolArguments::from_args(const common::Json& args) {
    ToolArguments out;
    out.screenshot = arg_bool(args, "screenshot").value_or(true);
    out.max_elements = arg_count(args, "max_elements").value_or(mac::kDefaultMaxElements);
    // A count of 4294967297 (2^32 + 1) becomes window 1.
    if (auto window = arg_count(args, "window")) out.window = static_cast<std::uint32_t>(*window);
    return out;
}

}  // namespace computer
