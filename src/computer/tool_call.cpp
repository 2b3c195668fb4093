#include "computer/tool_call.h"

#include <nlohmann/json.hpp>

#include "common/utf8.h"
#include "computer/ffi/accessibility.h"
#include "computer/mac/apps.h"
#include "computer/mac/open_app.h"
#include "computer/mac/secure_field.h"
#include "computer/step_batch.h"
#include "computer/tool_flow.h"
#include "computer/ui/activity_label.h"

namespace computer {

namespace {

constexpr std::size_t kDescriptionLimit = 30;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// The side of the square outlined around a point.
constexpr double kPointOutline = 28;

// The tools whose target is outlined before they act (a drag: its "from").
bool has_target_rectangle(std::string_view tool) {
    for (std::string_view name : {"computer_click", "computer_scroll", "computer_action",
                                  "computer_set_value", "computer_type"})
        if (tool == name) return true;
    return false;
}

// A JSON number member, integer or fraction.
std::optional<double> arg_number(const common::Json& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(name);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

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
    if (auto stale = flow.stale_state(kStale)) return std::move(*stale);
    const RequestContext& request = flow.request;
    common::Result<std::string> done = flow.run_action(request.tool, request.args, kHighlightPause);
    if (!done) {
        const std::string& message = done.error().message();
        if (!message.starts_with("stale_state")) return std::unexpected(std::move(done).error());
        common::Json state = TRY(flow.fresh_state());
        state["error"] = "stale_state";
        state["message"] = message + "; nothing was done. Here is the current state: choose again.";
        return state;
    }
    if (!arg_bool(request.args, "return_state").value_or(true))
        return common::Json{{"done", *done}};
    flow.clock.sleep_for(kSettlePause);
    common::Json state = TRY(flow.fresh_state());
    state["done"] = std::move(*done);
    return state;
}

common::Result<common::Json> open_app(mac::StateStore& store, const RequestContext& request,
                                      const ToolArguments& args, ui::Overlay& overlay,
                                      const ToolServices& services) {
    mac::SystemOpenAppSteps steps(
        [&](const mac::AppInfo& app) {
            overlay.busy(request.operator_name, app.name, request.session, request.turn,
                         ui::activity_label(request.tool, std::nullopt, request.args));
        },
        [&](const mac::AppInfo& app) {
            return mac::get_state(store, {request.session, app},
                                  {.window = std::nullopt,
                                   .screenshot = args.screenshot,
                                   .max_elements = args.max_elements},
                                  services.capture);
        });
    return mac::computer_open_app(request.args, steps,
                                  services.clock ? *services.clock : common::real_clock());
}

}  // namespace

ToolArguments ToolArguments::from_args(const common::Json& args) {
    ToolArguments out;
    out.screenshot = arg_bool(args, "screenshot").value_or(true);
    out.max_elements = arg_count(args, "max_elements").value_or(mac::kDefaultMaxElements);
    if (auto window = arg_count(args, "window")) out.window = static_cast<std::uint32_t>(*window);
    return out;
}

std::optional<std::string> target_description(const mac::StateStore& store,
                                              const mac::TargetContext& target,
                                              const common::Json& args) {
    const std::optional<std::uint64_t> n = arg_count(args, "element");
    if (!n) return std::nullopt;
    common::Result<mac::Elem> elem = mac::state_element(store, target, *n);
    if (!elem) return std::nullopt;
    for (const char* attribute : {"AXTitle", "AXDescription", "AXValue"}) {
        std::optional<std::string> text = ffi::copy_string_attr(elem->element.get(), attribute);
        if (!text || common::trim(*text).empty()) continue;
        if (common::scalar_count(*text) <= kDescriptionLimit) return text;
        std::size_t offset = 0;
        for (std::size_t i = 0; i + 1 < kDescriptionLimit; ++i) common::next_scalar(*text, offset);
        return text->substr(0, offset).append(kEllipsis);
    }
    return std::nullopt;
}

std::optional<std::string> call_activity_label(const mac::StateStore& store,
                                               const mac::TargetContext& target,
                                               std::string_view tool,
                                               const std::optional<std::string>& description,
                                               const common::Json& args) {
    if (tool == "computer_type" && arg_string(args, "text") &&
        mac::typing_field_secrecy(store, target, args) != mac::FieldSecrecy::plain) {
        common::Json without_text = args;
        without_text.erase("text");
        return ui::activity_label(tool, description, without_text);
    }
    return ui::activity_label(tool, description, args);
}

std::optional<ffi::Rect> target_rectangle(const mac::StateStore& store,
                                          const mac::TargetContext& target, std::string_view tool,
                                          const common::Json& args) {
    const common::Json* aimed = &args;
    if (tool == "computer_drag") {
        if (!args.is_object() || !args.contains("from")) return std::nullopt;
        aimed = &args["from"];
    } else if (!has_target_rectangle(tool)) {
        return std::nullopt;
    }
    if (const std::optional<std::uint64_t> n = arg_count(*aimed, "element")) {
        common::Result<mac::Elem> elem = mac::state_element(store, target, *n);
        if (!elem) return std::nullopt;
        return elem->frame ? elem->frame : ffi::element_frame(elem->element.get());
    }
    const std::optional<double> x = arg_number(*aimed, "x");
    const std::optional<double> y = arg_number(*aimed, "y");
    if (!x || !y) return std::nullopt;
    common::Result<mac::ScreenPoint> point = mac::screenshot_to_screen(store, target, *x, *y);
    if (!point) return std::nullopt;
    const double half = kPointOutline / 2;
    return ffi::Rect{point->x - half, point->y - half, kPointOutline, kPointOutline};
}

common::Result<common::Json> run_tool(mac::StateStore& store, const RequestContext& request,
                                      const ToolServices& services) {
    ui::StopRegistry& stops = services.stops ? *services.stops : ui::stop_registry();
    if (stops.is_stopped(request.session, request.turn)) {
        return common::fail(
            "stopped_by_user: the person pressed Stop on their screen; do not use it again in "
            "this turn");
    }
    const ToolArguments args = ToolArguments::from_args(request.args);
    ui::Overlay& overlay = services.overlay ? *services.overlay : ui::overlay();
    common::Clock& clock = services.clock ? *services.clock : common::real_clock();
    if (request.tool == "computer_open_app")
        return open_app(store, request, args, overlay, services);

    const mac::AppInfo app = TRY(target_app(request));
    const mac::TargetContext target{request.session, app};
    const ToolFlow flow{.store = store,
                        .target = target,
                        .request = request,
                        .args = args,
                        .stops = stops,
                        .overlay = overlay,
                        .capture = services.capture,
                        .clock = clock,
                        .input = services.input.value_or(mac::process_input())};
    flow.tell_overlay(request.tool, request.args);
    if (request.tool == "computer_steps") return run_steps(flow);
    if (request.tool == "computer_get_state") return flow.fresh_state();
    return run_action_tool(flow);
}

}  // namespace computer
