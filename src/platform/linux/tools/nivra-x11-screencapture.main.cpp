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
#include "imaging/jpeg.h"

#include "common/version.h"
#include "platform/linux/window_picture.h"
#include "platform/linux/x11_display.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace platform::linux_desktop;

constexpr int kQuality = 85;

constexpr std::string_view kUsage =
    "usage: nivra-x11-screencapture [-x] [-o] [-t jpg] [-lWINDOW_ID] FILE\n"
    "       nivra-x11-screencapture --version | --help\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "screencapture: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto answered =
            common::answer_version_or_help(argc, argv, "nivra-x11-screencapture", kUsage))
        return *answered;
    Window window = 0;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-x" || arg == "-o") continue;
        if (arg == "-t") {
            ++i;
            continue;
        }
        if (arg.rfind("-l", 0) == 0) {
            window = std::strtoul(arg.c_str() + 2, nullptr, 10);
            continue;
        }
        out = arg;
    }
    if (out.empty()) return fail("usage: nivra-x11-screencapture [-lWINDOW_ID] FILE");
    std::optional<RgbPicture> picture;
    {
        XLock lock;
        if (!x_display()) return fail("cannot open the X display");
        picture = window == 0 ? window_picture(DefaultRootWindow(x_display()), 0)
                              : window_picture(window, ::getppid());
    }
    if (!picture) return fail("no window " + std::to_string(window) + " on screen");
    auto jpeg = imaging::encode_rgb_jpeg(picture->rgb, picture->width, picture->height, kQuality);
    if (!jpeg) return fail("could not encode the picture");
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(jpeg->data()), std::streamsize(jpeg->size()));
    if (!file) return fail("could not write " + out);
    return 0;
}
