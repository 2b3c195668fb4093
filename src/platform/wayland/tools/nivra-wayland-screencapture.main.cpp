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

#include <string>
#include <string_view>

#include "common/version.h"
#include "platform/freedesktop/capture_tool.h"
#include "platform/wayland/output_capture.h"
#include "platform/wayland/overlay_hold.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/window_cover.h"

namespace {

using namespace platform::wayland;
using platform::linux_desktop::capture_failed;

constexpr std::string_view kUsage =
    "usage: nivra-wayland-screencapture [-x] [-o] [-t jpg] [-lWINDOW_ID] FILE\n"
    "       nivra-wayland-screencapture --version | --help\n";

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
    auto arguments = platform::linux_desktop::capture_arguments(argc, argv);
    if (!arguments) return capture_failed("usage: nivra-wayland-screencapture [-lWINDOW_ID] FILE");
    const std::uint32_t window = arguments->window;
    auto client = WaylandClient::connect();
    if (!client) return capture_failed(client.error().render());
    auto area = area_of(window, **client);
    if (!area) return capture_failed(area.error().render());
    common::FileDescriptor hold;
    if (window != 0) hold = hold_overlay_hidden(::getppid());
    auto picture = capture_area(**client, *area);
    hold.reset();
    if (!picture) return capture_failed(picture.error().render());
    return platform::linux_desktop::write_capture_jpeg(picture->rgb, picture->width,
                                                       picture->height, arguments->file);
}
