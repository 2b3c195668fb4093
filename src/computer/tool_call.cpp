#include "computer/tool_call.h"

#include <nlohmann/json.hpp>

#include "computer/mac/apps.h"

namespace computer {

namespace {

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

}  // namespace

ToolArguments ToolArguments::from_args(const common::Json& args) {
    ToolArguments out;
    out.screenshot = arg_bool(args, "screenshot").value_or(true);
    out.max_elements = arg_count(args, "max_elements").value_or(mac::kDefaultMaxElements);
    if (auto window = arg_count(args, "window")) out.window = static_cast<std::uint32_t>(*window);
    return out;
}

common::Result<common::Json> run_tool(mac::StateStore& store, const RequestContext& request,
                                      ui::StopRegistry& stops, const mac::CaptureSetup& capture) {
    if (stops.is_stopped(request.session, request.turn)) {
        return common::fail(
            "stopped_by_user: the person pressed Stop on their screen; do not use it again in "
            "this turn");
    }
    const ToolArguments args = ToolArguments::from_args(request.args);
    if (request.tool == "computer_open_app") return not_available(request.tool);

    const mac::AppInfo app = TRY(target_app(request));
    const mac::TargetContext target{request.session, app};
    if (request.tool == "computer_get_state") {
        return mac::get_state(store, target,
                              {.window = args.window,
                               .screenshot = args.screenshot,
                               .max_elements = args.max_elements},
                              capture);
    }
    return not_available(request.tool);
}

}  // namespace computer
