// screencapture -x -o -t jpg -l{id} FILE: the simulated Mac's screen capture tool.
//
// Asks the desktop at KOV_SIM_SOCKET for the picture of one window (or of the whole screen
// without -l), drawn by its renderer at the screen's backing scale, and writes it to FILE.
// When the window is unknown or not on screen nothing is written and the reason goes to
// standard error, as with the real tool.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/base64.h"
#include "common/json.h"
#include "sim/client/call.h"
#include "sim/tools/file_io.h"
#include "sim/tools/screencapture_arguments.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto request = sim::tools::parse_screencapture_arguments({argv + 1, argv + argc});
    if (!request) {
        return fail("screencapture: " + request.error().render() +
                    "\nusage: screencapture -x -o -t jpg [-l<windowid>] file");
    }
    const char* socket = std::getenv("KOV_SIM_SOCKET");
    if (socket == nullptr || *socket == '\0')
        return fail("screencapture: no desktop: KOV_SIM_SOCKET is not set");

    common::Json call = {{"op", request->window ? "capture.window" : "capture.screen"}};
    if (request->window) call["window"] = *request->window;
    const sim::client::Reply reply = sim::client::call(call);
    if (reply.kind == sim::client::Reply::Kind::error && request->window) {
        return fail("could not create image from window " + std::to_string(*request->window));
    }
    if (!reply.ok()) {
        return fail("screencapture: the desktop gave no picture" +
                    (reply.error.empty() ? "" : ": " + reply.error));
    }
    const common::Json* data =
        reply.value.is_object() && reply.value.contains("jpeg") ? &reply.value["jpeg"] : nullptr;
    const auto jpeg = data != nullptr && data->is_string()
                          ? common::base64_decode(data->get<std::string>())
                          : std::nullopt;
    if (!jpeg) return fail("screencapture: the desktop sent no picture");
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(jpeg->data()), jpeg->size());
    if (auto written = sim::tools::write_file_atomically(request->file, bytes); !written) {
        return fail("screencapture: " + request->file + ": " + written.error().render());
    }
    return 0;
}
