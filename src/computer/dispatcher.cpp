#include "computer/dispatcher.h"

#include <nlohmann/json.hpp>

#include "computer/ffi/platform.h"
#include "computer/list_apps.h"
#include "computer/permissions.h"
#include "computer/request_context.h"
#include "computer/resolve.h"
#include "computer/tool_call.h"

namespace computer {

common::Result<common::Json> dispatch(DispatcherContext& context, const Request& request) {
    // An unknown operation reads nothing else and does nothing else.
    const std::string op = request.string_member("op").value_or("");
    if (op != "tool" && op != "list_apps" && op != "resolve" && op != "permissions") {
        return common::fail("unknown op `" + op + "`");
    }
    RequestContext req = RequestContext::from_request(request);
    // Without its platform an operation would fail for reasons that are not the cause;
    // `permissions`, which cannot fail, answers what it finds.
    if (req.op != "permissions") {
        if (std::optional<std::string> why = ffi::platform_unavailable())
            return common::fail(std::move(*why));
    }
    if (req.op == "tool") return run_tool(context.states, req);
    if (req.op == "list_apps") return list_apps(req);
    if (req.op == "resolve") return resolve(req);
    return permissions(req);
}

}  // namespace computer
