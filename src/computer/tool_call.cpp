/*
 * Carries one tool call from its Stop check to its JSON answer. `run_tool` settles which services
 * to use, reads the common arguments and looks up how the tool runs; opening an application
 * branches off there, as it needs no running target. The other calls resolve their application
 * first and share a `ToolFlow`, a bundle of references that the state, batch and action paths work
 * from. Failures come back as error results, while a stale state is answered as an ordinary result
 * with an "error" member.
 */
#include "computer/tool_call.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "computer/mac/apps.h"
#include "computer/mac/input_stop.h"
#include "computer/mac/open_app.h"
#include "computer/step_batch.h"
#include "computer/tool_flow.h"
#include "computer/ui/activity_label.h"
#include "tools/tool_table.h"

namespace computer {

namespace {

// How the call runs. A name the table lacks is run as an action, for tool execution to
// refuse, and so is a tool that is not one of this operation's.
tools::Runs runs_of(std::string_view tool) {
    const tools::ToolRow* row = tools::find_tool(tool);
    return row ? row->runs : tools::Runs::action;
}

// A missing `app` and an `app` that matches nothing get different messages, so the agent knows
// whether to add the argument or to start the application. An error of the lookup itself is passed
// on by TRY.
common::Result<mac::AppInfo> target_app(const RequestContext& request) {
    const std::optional<std::string> app = arg_string(request.args, "app");
    if (!app)
        return common::fail("`app` is required (a bundle_id or name from computer_list_apps)");
    std::optional<mac::AppInfo> found = TRY(mac::resolve_app(*app));
    if (!found) {
        return common::fail("`" + *app +
                            "` is not running with a window; see computer_list_apps, or start "
                            "it with computer_open_app");
    }
    return std::move(*found);
}

// One action tool, answered with a fresh state (or its sentence alone when `return_state`
// is false). An element that went stale while the tool ran makes the answer the current
// state, for the agent to choose again.
common::Result<common::Json> run_action_tool(const ToolFlow& flow) {
    constexpr std::string_view kStale =
        "The state changed since that state_id; nothing was done. Here is the current state: "
        "choose again.";
    // Checked before anything runs, so an action chosen from an outdated state touches nothing.
    // The optional may also hold a failed capture, which then becomes the error of the whole call.
    if (auto stale = flow.stale_state(kStale)) return std::move(*stale);
    const RequestContext& request = flow.request;
    common::Result<std::string> done = flow.run_action(request.tool, request.args, kHighlightPause);
    if (!done) {
        // This refers into `done`, so `done` must not be moved from until the new message has been
        // built.
        const std::string& message = done.error().message();
        // Staleness is recognised by the first words of the error text. Rewording that error where
        // it is made would turn this recovery into a plain failure.
        if (!message.starts_with("stale_state")) return std::unexpected(std::move(done).error());
        common::Json state = TRY(flow.fresh_state());
        state["error"] = "stale_state";
        state["message"] = message + "; nothing was done. Here is the current state: choose again.";
        return state;
    }
    // The short answer skips both the settling pause and the capture, which makes it the quicker
    // one.
    if (!arg_bool(request.args, "return_state").value_or(true))
        return common::Json{{"done", *done}};
    flow.clock.sleep_for(kSettlePause);
    // A capture that fails here is returned as the error although the action has already run, so
    // an error from this function does not prove that nothing was done.
    common::Json state = TRY(flow.fresh_state());
    state["done"] = std::move(*done);
    return state;
}

common::Result<common::Json> open_app(mac::StateStore& store, const RequestContext& request,
                                      const ToolArguments& args, ui::Overlay& overlay,
                                      const ToolServices& services) {
    // Both steps receive the application as a parameter, because none has been resolved when they
    // are made.
    mac::SystemOpenAppSteps steps(
        [&](const mac::AppInfo& app) {
            // There is no `ToolFlow` on this path, so the overlay is told directly, and the label
            // gets no target description.
            overlay.busy(request.operator_name, app.name, request.session, request.turn,
                         ui::activity_label(request.tool, std::nullopt, request.args));
        },
        [&](const mac::AppInfo& app) {
            // The `window` argument is not passed on here, unlike in `ToolFlow::fresh_state`; the
            // other two capture arguments are.
            return mac::get_state(store, {request.session, app},
                                  {.window = std::nullopt,
                                   .screenshot = args.screenshot,
                                   .max_elements = args.max_elements},
                                  services.capture);
        });
    return mac::computer_open_app(request.args, steps,
                                  services.clock ? *services.clock : common::real_clock());
}

// A tool that works with the running application of the flow.
common::Result<common::Json> run_on_app(const ToolFlow& flow, tools::Runs runs) {
    switch (runs) {
        case tools::Runs::get_state:
            return flow.fresh_state();
        case tools::Runs::steps:
            return run_steps(flow);
        // Opened before any application is looked for; never here.
        case tools::Runs::open_app:
        case tools::Runs::action:
        case tools::Runs::operation:
        case tools::Runs::wait:
            return run_action_tool(flow);
    }
    // Each case above returns, so reaching this point takes a value outside the enum and is
    // undefined behaviour. Leaving out a default lets the compiler warn when a new enumerator is
    // not handled.
    std::unreachable();
}

}  // namespace

common::Result<common::Json> run_tool(mac::StateStore& store, const RequestContext& request,
                                      const ToolServices& services) {
    ui::StopRegistry& stops = services.stops ? *services.stops : ui::stop_registry();
    if (stops.is_stopped(request.session, request.turn))
        return common::fail(std::string(mac::kStoppedForTheTurn));
    const ToolArguments args = ToolArguments::from_args(request.args);
    ui::Overlay& overlay = services.overlay ? *services.overlay : ui::overlay();
    common::Clock& clock = services.clock ? *services.clock : common::real_clock();
    const tools::Runs runs = runs_of(request.tool);
    if (runs == tools::Runs::open_app) return open_app(store, request, args, overlay, services);

    const mac::AppInfo app = TRY(target_app(request));
    const mac::TargetContext target{request.session, app};
    // The flow keeps references to `target`, `request` and `args`, so these have to outlive it. It
    // is passed down the stack and must not be stored.
    const ToolFlow flow{.store = store,
                        .target = target,
                        .request = request,
                        .args = args,
                        .stops = stops,
                        .overlay = overlay,
                        .capture = services.capture,
                        .clock = clock,
                        .input = services.input.value_or(mac::process_input())};
    // Told before the run, so that the panel names the work while it is going on.
    flow.tell_overlay(request.tool, request.args);
    return run_on_app(flow, runs);
}

}  // namespace computer
