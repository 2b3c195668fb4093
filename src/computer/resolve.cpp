#include "computer/resolve.h"

#include <nlohmann/json.hpp>

#include "computer/ffi/wording.h"
#include "computer/mac/apps.h"

namespace computer {

common::Result<common::Json> resolve(const RequestContext& request) {
    std::optional<std::string> app = arg_string(request.args, "app");
    if (!app) return common::fail("`app` is required");
    std::optional<mac::AppInfo> running = TRY(mac::resolve_app(*app));
    if (running) {
        return common::Json{
            {"bundle_id", running->bundle_id}, {"name", running->name}, {"running", true}};
    }
    if (!arg_bool(request.args, "installed").value_or(false)) {
        return common::fail("`" + *app +
                            "` is not running with a window; see computer_list_apps, or start it "
                            "with computer_open_app");
    }
    std::optional<mac::InstalledApp> installed = mac::find_installed_app(*app);
    if (!installed) {
        return common::fail(ffi::no_installed_app_text(*app));
    }
    return common::Json{
        {"bundle_id", installed->bundle_id}, {"name", installed->name}, {"running", false}};
}

}  // namespace computer
