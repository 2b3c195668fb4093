/*
 * Provides the steps that single actions and batches are built from, each working on the same
 * borrowed request, target and services. An action goes from outline to pause to execution under
 * the front check, and then the outline is taken down; capturing the state that answers it is a
 * separate call for the caller to make. Stop is asked of the registry anew each time, so a press
 * in mid-action shows at the next check.
 */
#include "computer/tool_flow.h"

#include <nlohmann/json.hpp>

#include "computer/call_overlay.h"
#include "computer/ffi/quartz.h"
#include "computer/mac/activate.h"
#include "computer/mac/front_check.h"
#include "computer/mac/person_guard.h"
#include "computer/mac/tool_execution.h"

namespace computer {

bool ToolFlow::stopped() const {
    return stops.is_stopped(request.session, request.turn);
}

void ToolFlow::tell_overlay(std::string_view tool, const common::Json& tool_args,
                            std::string_view prefix) const {
    const std::optional<std::string> description = target_description(store, target, tool_args);
    std::optional<std::string> label =
        call_activity_label(store, target, tool, description, tool_args);
    // The prefix is added only to a label that exists: "2/3 " never stands alone. The overlay is
    // updated either way.
    if (label && !prefix.empty()) label = std::string(prefix) + *label;
    overlay.busy(request.operator_name, target.app.name, request.session, request.turn, label);
}

common::Result<common::Json> ToolFlow::fresh_state() const {
    return mac::get_state(
        store, target,
        {.window = args.window, .screenshot = args.screenshot, .max_elements = args.max_elements},
        capture);
}

// Nothing means the caller may go on, a marked state is the finished answer, and an error means
// the capture failed. With a matching id but pid 410 stored and pid 512 running now, the state is
// stale.
std::optional<common::Result<common::Json>> ToolFlow::stale_state(std::string_view message) const {
    const std::optional<std::string> state_id = arg_string(request.args, "state_id");
    if (!state_id) return std::nullopt;
    const mac::State* stored = mac::lookup_state(store, target);
    // A state of an earlier process of the application is stale even when its id matches.
    if (stored && stored->state_id == *state_id && stored->pid == target.app.pid)
        return std::nullopt;
    common::Result<common::Json> state = fresh_state();
    if (!state) return state;
    (*state)["error"] = "stale_state";
    (*state)["message"] = std::string(message);
    return state;
}

common::Result<std::string> ToolFlow::run_action(std::string_view tool,
                                                 const common::Json& tool_args,
                                                 std::chrono::milliseconds pause) const {
    // Without a rectangle there is no pause either, since the person has nothing to look at.
    const std::optional<ffi::Rect> outline = target_rectangle(store, target, tool, tool_args);
    if (outline) {
        overlay.show_highlight(*outline);
        clock.sleep_for(pause);
    }
    // The callbacks in this struct capture the flow by pointer, so it must not be kept after the
    // flow is gone.
    const mac::ToolCall call{
        .store = store,
        .context = target,
        .guard =
            [this] {
                return mac::person_guard(
                    {[this] { return stopped(); }, ffi::seconds_since_last_input}, input);
            },
        .activate = [](const mac::AppInfo& app,
                       ffi::CfRef window) { mac::activate_app(app, window); },
        .input = input,
        .stopped = [this] { return stopped(); },
    };
    // The result is held until the outline has been told to hide, so a failed action does not
    // leave it on screen.
    common::Result<std::string> done = mac::run_with_front_check(
        target.app, [&] { return mac::execute_tool(call, tool, tool_args); }, input);
    if (outline) overlay.hide_highlight();
    return done;
}

}  // namespace computer
