#include "mcp/batch_limit.h"

#include <algorithm>
#include <cstdint>

#include "common/json.h"
#include "tools/tool_table.h"

namespace mcp {

namespace {

using common::Json;

// The pause of one wait step with `args`, as the helper reads it: a non-negative integer
// "ms", else the default; never longer than the longest wait.
std::uint64_t wait_ms(const Json& args) {
    std::uint64_t ms = tools::kWaitDefaultMs;
    if (args.is_object()) {
        auto given = args.find("ms");
        if (given != args.end() && given->is_number_unsigned())
            ms = given->get<std::uint64_t>();
        else if (given != args.end() && given->is_number_integer() &&
                 given->get<std::int64_t>() >= 0)
            ms = static_cast<std::uint64_t>(given->get<std::int64_t>());
    }
    return std::min(ms, tools::kWaitLongestMs);
}

bool is_wait_step(const Json& step) {
    if (!step.is_object()) return false;
    auto tool = step.find("tool");
    if (tool == step.end() || !tool->is_string()) return false;
    const tools::ToolRow* row = tools::find_tool(tool->get_ref<const std::string&>());
    return row != nullptr && row->runs == tools::Runs::wait;
}

}  // namespace

std::chrono::milliseconds batch_wait(const Json& arguments) {
    std::uint64_t total = 0;
    if (!arguments.is_object()) return {};
    auto steps = arguments.find("steps");
    if (steps == arguments.end() || !steps->is_array()) return {};
    for (const Json& step : *steps) {
        if (!is_wait_step(step)) continue;
        auto args = step.find("args");
        total += wait_ms(args == step.end() ? Json() : *args);
    }
    return std::chrono::milliseconds(total);
}

std::optional<std::string> batch_refusal(const ToolSpec& tool, const Json& arguments) {
    const tools::ToolRow* row = tools::find_tool(tool.name);
    if (row == nullptr || row->runs != tools::Runs::steps) return std::nullopt;
    const std::chrono::milliseconds waits = batch_wait(arguments);
    if (waits <= kLongestBatchWait) return std::nullopt;
    const auto seconds = [](std::chrono::milliseconds ms) {
        const auto tenths = (ms.count() + 99) / 100;
        return std::to_string(tenths / 10) +
               (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
    };
    return "the batch was refused and nothing was done: its wait steps add up to " +
           seconds(waits) +
           ", and through MCP the waits of one computer_steps call may add up to " +
           seconds(kLongestBatchWait) +
           " at most (a client stops waiting for an answer after 60 s). Split the batch: send "
           "the steps as several computer_steps calls, one after another, each waiting 45 s or "
           "less in all, or wait with fewer or shorter computer_wait steps.";
}

}  // namespace mcp
