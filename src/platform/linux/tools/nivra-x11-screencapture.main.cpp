// nivra-x11-screencapture [-x] [-o] [-t jpg] [-lWINDOW_ID] FILE: the screen capture tool of the
// Linux desktop, taking the arguments the helper gives the Mac's screencapture.
//
// With -l it captures that X window's own content (platform/linux/window_picture.h: without
// what lies over it, with its application's popups; the overlay panels of the process that
// runs the tool, the helper, are never in it), else the whole screen as it is, and writes the
// picture to FILE as a JPEG with the project's image code. -x (no sound) and -o (no shadow)
// mean nothing here and are accepted. `--version` or `--help` alone answer them. A window that
// cannot be read fails with a message on standard error and status 1, writing no file. The
// project's headers come first: Xlib defines macros (Status, ...) that clash with them.
#include "common/version.h"
#include "platform/freedesktop/capture_tool.h"
#include "platform/linux/window_picture.h"
#include "platform/linux/x11_display.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace platform::linux_desktop;

constexpr std::string_view kUsage =
    "usage: nivra-x11-screencapture [-x] [-o] [-t jpg] [-lWINDOW_ID] FILE\n"
    "       nivra-x11-screencapture --version | --help\n";

}  // namespace

int main(int argc, char** argv) {
    if (auto answered =
            common::answer_version_or_help(argc, argv, "nivra-x11-screencapture", kUsage))
        return *answered;
    auto arguments = capture_arguments(argc, argv);
    if (!arguments) return capture_failed("usage: nivra-x11-screencapture [-lWINDOW_ID] FILE");
    const Window window = arguments->window;
    std::optional<RgbPicture> picture;
    {
        XLock lock;
        if (!x_display()) return capture_failed("cannot open the X display");
        picture = window == 0 ? window_picture(DefaultRootWindow(x_display()), 0)
                              : window_picture(window, ::getppid());
    }
    if (!picture) return capture_failed("no window " + std::to_string(window) + " on screen");
    return write_capture_jpeg(picture->rgb, picture->width, picture->height, arguments->file);
}
