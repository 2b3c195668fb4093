// nivra-wayland-screencapture [-x] [-o] [-t jpg] [-lWINDOW_ID] FILE: the screen capture tool of
// a wlroots Wayland desktop, taking the arguments the helper gives the Mac's screencapture.
//
// With -l it captures that window (sway's container id) as the output shows it, cropped to the
// window's own surface, with the panels of the helper that started it held off the screen for
// that frame; else the whole of the first output as the person sees it. The compositor offers
// no capture of one window alone, so a window that another window covers in part is refused
// rather than captured with the other's pixels. The picture is written to FILE as a JPEG with the
// project's image code. -x and -o mean nothing here and are accepted; `--version` or `--help`
// alone answer them. A failure is a message on standard error and status 1, with no file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "common/version.h"
#include "imaging/jpeg.h"
#include "platform/wayland/output_capture.h"
#include "platform/wayland/overlay_hold.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/window_cover.h"

namespace {

using namespace platform::wayland;

constexpr int kQuality = 85;

constexpr std::string_view kUsage =
    "usage: nivra-wayland-screencapture [-x] [-o] [-t jpg] [-lWINDOW_ID] FILE\n"
    "       nivra-wayland-screencapture --version | --help\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "screencapture: %s\n", message.c_str());
    return 1;
}

// The area to capture: the window's surface, or the first output.
common::Result<computer::ffi::Rect> area_of(std::uint32_t window, WaylandClient& client) {
    if (window == 0) {
        if (client.outputs().empty()) return common::fail("the compositor has no output");
        const WaylandOutput& o = client.outputs().front();
        return computer::ffi::Rect{double(o.x), double(o.y), double(o.width), double(o.height)};
    }
    std::vector<SwayWindow> windows = TRY(sway_windows());
    return uncovered_area(windows, window);
}

}  // namespace

int main(int argc, char** argv) {
    if (auto answered =
            common::answer_version_or_help(argc, argv, "nivra-wayland-screencapture", kUsage))
        return *answered;
    std::uint32_t window = 0;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-x" || arg == "-o") continue;
        if (arg == "-t") {
            ++i;
            continue;
        }
        if (arg.rfind("-l", 0) == 0) {
            window = std::uint32_t(std::strtoul(arg.c_str() + 2, nullptr, 10));
            continue;
        }
        out = arg;
    }
    if (out.empty()) return fail("usage: nivra-wayland-screencapture [-lWINDOW_ID] FILE");
    auto client = WaylandClient::connect();
    if (!client) return fail(client.error().render());
    auto area = area_of(window, **client);
    if (!area) return fail(area.error().render());
    common::FileDescriptor hold;
    if (window != 0) hold = hold_overlay_hidden(::getppid());
    auto picture = capture_area(**client, *area);
    hold.reset();
    if (!picture) return fail(picture.error().render());
    auto jpeg = imaging::encode_rgb_jpeg(picture->rgb, picture->width, picture->height, kQuality);
    if (!jpeg) return fail("could not encode the picture");
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(jpeg->data()), std::streamsize(jpeg->size()));
    if (!file) return fail("could not write " + out);
    return 0;
}
