// `computer_drag`: a left-button drag from one end to the other. Dragging moves the real
// pointer, so it always runs in the foreground, after the person guard and activation;
// `foreground` is not read.
#include <string>

#include "computer/mac/pointer_input.h"
#include "computer/mac/target.h"
#include "computer/mac/tool_args.h"
#include "computer/mac/tool_run.h"

namespace computer::mac {

common::Result<std::string> computer_drag(const ToolRun& run) {
    const StateStore& store = run.call.store;
    const TargetContext& context = run.call.context;
    const ffi::Point from = TRY(point_arg(store, context, tool_member(run.args, "from"), "from"));
    const ffi::Point to = TRY(point_arg(store, context, tool_member(run.args, "to"), "to"));
    TRY(run.bring_to_front());
    TRY(drag_between(run.pid(), from, to, run.input()));
    return "dragged (foreground: dragging moves the real pointer)";
}

}  // namespace computer::mac
