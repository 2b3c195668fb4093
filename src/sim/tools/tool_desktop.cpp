#include "sim/tools/tool_desktop.h"

#include <unistd.h>

#include <cstdlib>

#include "sim/client/call.h"

namespace sim::tools {

common::Status require_desktop() {
    const char* socket = std::getenv("KOV_SIM_SOCKET");
    if (socket == nullptr || *socket == '\0') {
        return common::fail("no simulated desktop: KOV_SIM_SOCKET is not set");
    }
    return {};
}

std::expected<common::Json, DesktopFailure> desktop_call(common::Json request) {
    using Kind = sim::client::Reply::Kind;
    sim::client::Reply reply = sim::client::call(std::move(request));
    switch (reply.kind) {
        case Kind::value:
            return std::move(reply.value);
        case Kind::error:
            return std::unexpected(DesktopFailure{true, reply.error});
        case Kind::ax_error:
            return std::unexpected(
                DesktopFailure{true, "accessibility error " + std::to_string(reply.ax)});
        case Kind::timeout:
            return std::unexpected(DesktopFailure{false, "the simulated desktop did not answer"});
        case Kind::unreachable:
            break;
    }
    return std::unexpected(DesktopFailure{false, "cannot reach the simulated desktop"});
}

void note_tool_ran(const std::string& name, const std::vector<std::string>& arguments) {
    common::Json args = common::Json::array();
    for (const std::string& argument : arguments) args.push_back(argument);
    (void)desktop_call(
        common::Json{{"op", "tool.ran"}, {"tool", name}, {"args", args}, {"pid", ::getpid()}});
}

}  // namespace sim::tools
