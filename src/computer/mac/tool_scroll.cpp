#include "computer/mac/tool_scroll.h"

#include <string>

#include "common/json.h"
#include "computer/mac/pointer_input.h"
#include "computer/mac/target.h"
#include "computer/mac/tool_args.h"
#include "computer/mac/tool_run.h"

namespace computer::mac {

namespace {

constexpr std::int32_t kDefaultScrollLines = 3;

common::Result<ffi::Point> scroll_point(const ToolRun& run) {
    if (tool_member(run.args, "element") == nullptr && tool_member(run.args, "x") == nullptr) {
        return window_centre(run.call.store, run.call.context);
    }
    // An element's reference goes with the target at once; only its point is kept.
    return target_point(TRY(resolve_target(run.call.store, run.call.context, run.args)));
}

}  // namespace

std::int32_t scroll_amount(const common::Json& args) {
    std::optional<std::int64_t> amount = tool_integer(args, "amount");
    // Wraps like a cast of the 64-bit value, as the agent's huge numbers always have.
    return amount ? static_cast<std::int32_t>(*amount) : kDefaultScrollLines;
}

common::Result<std::string> computer_scroll(const ToolRun& run) {
    const std::string direction = tool_string(run.args, "direction").value_or("down");
    const std::int32_t amount = scroll_amount(run.args);
    const ffi::Point at = TRY(scroll_point(run));
    if (run.foreground) TRY(run.bring_to_front());
    TRY(scroll_at(run.pid(), direction, amount, run.foreground, at, run.input()));
    return "scrolled " + direction + " " + std::to_string(amount);
}

}  // namespace computer::mac
