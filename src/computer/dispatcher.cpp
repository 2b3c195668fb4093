#include "computer/dispatcher.h"

#include <nlohmann/json.hpp>

#include "computer/directory_ops.h"
#include "computer/request_context.h"

namespace computer {

namespace {

// Operations whose implementation has not landed in this build yet.
common::Result<common::Json> not_available(const RequestContext& request) {
    return common::fail("the operation `" + request.op + "` is not available in this build yet");
}

}  // namespace

common::Result<common::Json> dispatch(DispatcherContext& context, const Request& request) {
    (void)context;
    // An unknown operation reads nothing else and does nothing else.
    const std::string op = request.string_member("op").value_or("");
    if (op != "tool" && op != "list_apps" && op != "resolve" && op != "permissions") {
        return common::fail("unknown op `" + op + "`");
    }
    RequestContext req = RequestContext::from_request(request);
    if (req.op == "tool") return not_available(req);
    if (req.op == "list_apps") return list_apps(req);
    if (req.op == "resolve") return resolve(req);
    return permissions(req);
}

}  // namespace computer
