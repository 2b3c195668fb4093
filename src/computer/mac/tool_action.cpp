// `computer_action`: one named accessibility action on a numbered element, only if the
// element offers it (compared exactly); otherwise the agent is told what it does offer.
// Accessibility only: `foreground` has no effect.
#include <algorithm>
#include <string>
#include <vector>

#include "computer/ffi/accessibility.h"
#include "computer/mac/ax_click.h"
#include "computer/mac/tool_args.h"
#include "computer/mac/tool_run.h"

namespace computer::mac {

namespace {

std::string joined_or_nothing(const std::vector<std::string>& names) {
    if (names.empty()) return "nothing";
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

}  // namespace

common::Result<std::string> computer_action(const ToolRun& run) {
    const std::optional<std::uint64_t> n = tool_count(run.args, "element");
    if (!n) return common::fail("`element` is required");
    const std::optional<std::string> action = tool_string(run.args, "action");
    if (!action) return common::fail("`action` is required");
    const Elem elem = TRY(state_element(run.call.store, run.call.context, *n));

    ffi::AxResult<std::vector<std::string>> offered = action_names(elem.element.get());
    if (!offered) return common::fail(ffi::ax_error_message(offered.error()));
    if (std::find(offered->begin(), offered->end(), *action) == offered->end()) {
        return common::fail("element " + std::to_string(*n) + " doesn't support " + *action +
                            "; it supports: " + joined_or_nothing(*offered));
    }
    if (ffi::AxCode code = ffi::ax_perform_action(elem.element.get(), *action);
        code != ffi::kAxSuccess) {
        return common::fail(ffi::ax_error_message(code));
    }
    return "performed " + *action;
}

}  // namespace computer::mac
