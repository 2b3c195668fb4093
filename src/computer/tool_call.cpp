#include "computer/tool_call.h"

#include <nlohmann/json.hpp>

#include "common/utf8.h"
#include "computer/ffi/accessibility.h"
#include "computer/mac/apps.h"
#include "computer/mac/open_app.h"
#include "computer/mac/secure_field.h"
#include "computer/ui/activity_label.h"

namespace computer {

namespace {

constexpr std::size_t kDescriptionLimit = 30;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

constexpr const char* kAccessibilityMissing =
    "permission_missing: accessibility. Grant this app Accessibility in System Settings → "
    "Privacy & Security (computer.permissions {request: true} opens it).";

// The tools of tool execution and step batches; they arrive with their own issues.
bool is_pending_tool(std::string_view tool) {
    for (std::string_view name :
         {"computer_click", "computer_type", "computer_key", "computer_scroll", "computer_drag",
          "computer_set_value", "computer_action", "computer_steps"})
        if (tool == name) return true;
    return false;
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

common::Result<common::Json> not_available(const std::string& tool) {
    return common::fail("the tool `" + tool + "` is not available in this build yet");
}

mac::GetStateRequest capture_request(const ToolArguments& args) {
    return {
        .window = args.window, .screenshot = args.screenshot, .max_elements = args.max_elements};
}

// The current state in place of an action chosen from an older one; none when `state_id`
// is absent or still current.
std::optional<common::Result<common::Json>> stale_state_answer(mac::StateStore& store,
                                                               const mac::TargetContext& target,
                                                               const RequestContext& request,
                                                               const ToolArguments& args,
                                                               const mac::CaptureSetup& capture) {
    const std::optional<std::string> state_id = arg_string(request.args, "state_id");
    if (!state_id) return std::nullopt;
    const mac::State* stored = mac::lookup_state(store, target);
    if (stored && stored->state_id == *state_id && stored->pid == target.app.pid)
        return std::nullopt;
    common::Result<common::Json> state =
        mac::get_state(store, target, capture_request(args), capture);
    if (!state) return state;
    (*state)["error"] = "stale_state";
    (*state)["message"] =
        "The state changed since that state_id; nothing was done. Here is the current state: "
        "choose again.";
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

common::Result<common::Json> run_tool(mac::StateStore& store, const RequestContext& request,
                                      const ToolServices& services) {
    ui::StopRegistry& stops = services.stops ? *services.stops : ui::stop_registry();
    if (stops.is_stopped(request.session, request.turn)) {
        return common::fail(
            "stopped_by_user: the person pressed Stop on their screen; do not use it again in "
            "this turn");
    }
    const ToolArguments args = ToolArguments::from_args(request.args);
    auto overlay = [&]() -> ui::Overlay& {
        return services.overlay ? *services.overlay : ui::overlay();
    };
    if (request.tool == "computer_open_app")
        return open_app(store, request, args, overlay(), services);

    const mac::AppInfo app = TRY(target_app(request));
    const mac::TargetContext target{request.session, app};
    // A tool that does not run yet leaves the overlay alone.
    if (is_pending_tool(request.tool)) return not_available(request.tool);

    const std::optional<std::string> description = target_description(store, target, request.args);
    overlay().busy(request.operator_name, app.name, request.session, request.turn,
                   call_activity_label(store, target, request.tool, description, request.args));
    if (request.tool == "computer_get_state")
        return mac::get_state(store, target, capture_request(args), services.capture);

    // Any other name goes the way of an action tool up to tool execution, which knows no
    // such tool.
    if (auto stale = stale_state_answer(store, target, request, args, services.capture))
        return std::move(*stale);
    if (!ffi::ax_is_trusted(false)) return common::fail(kAccessibilityMissing);
    return common::fail("unknown computer tool `" + request.tool + "`");
}

}  // namespace computer
