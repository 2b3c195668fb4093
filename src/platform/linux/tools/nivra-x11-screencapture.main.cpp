// nivra-x11-screencapture [-x] [-o] [-t jpg] [-lWINDOW_ID] FILE: the screen capture tool of the
// Linux desktop, taking the arguments the helper gives the Mac's screencapture.
//
// With -l it captures that X window's contents, else the whole screen, and writes the picture
// to FILE as a JPEG with the project's image code. -x (no sound) and -o (no shadow) mean
// nothing here and are accepted. `--version` or `--help` alone answer them. A window that cannot be
// read fails with a message on standard error and status 1, writing no file. The project's header
// comes first: Xlib defines macros (Status, ...) that clash with it.
#include "imaging/jpeg.h"

#include "common/version.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kQuality = 85;

constexpr std::string_view kUsage =
    "usage: nivra-x11-screencapture [-x] [-o] [-t jpg] [-lWINDOW_ID] FILE\n"
    "       nivra-x11-screencapture --version | --help\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "screencapture: %s\n", message.c_str());
    return 1;
}

int shift_of(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

std::vector<std::uint8_t> rgb_of(XImage* image) {
    std::vector<std::uint8_t> rgb(std::size_t(image->width) * image->height * 3);
    const int r = shift_of(image->red_mask), g = shift_of(image->green_mask),
              b = shift_of(image->blue_mask);
    std::size_t at = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            rgb[at++] = static_cast<std::uint8_t>((pixel & image->red_mask) >> r);
            rgb[at++] = static_cast<std::uint8_t>((pixel & image->green_mask) >> g);
            rgb[at++] = static_cast<std::uint8_t>((pixel & image->blue_mask) >> b);
        }
    }
    return rgb;
}

XImage* visible_part(Display* display, Window window, const XWindowAttributes& attributes) {
    Window root = DefaultRootWindow(display), child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    Screen* screen = DefaultScreenOfDisplay(display);
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = std::min(x + attributes.width, WidthOfScreen(screen));
    int bottom = std::min(y + attributes.height, HeightOfScreen(screen));
    if (right <= left || bottom <= top) return nullptr;
    return XGetImage(display, root, left, top, unsigned(right - left), unsigned(bottom - top),
                     AllPlanes, ZPixmap);
}

int ignore_error(Display*, XErrorEvent*) {
    return 0;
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
    Display* display = XOpenDisplay(nullptr);
    if (!display) return fail("cannot open the X display");
    XSetErrorHandler(ignore_error);
    if (window == 0) window = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return fail("no window " + std::to_string(window) + " on screen");
    XImage* image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    // X reads a window only while it lies wholly on the screen; a window partly off it is
    // read as the part of the screen it covers.
    if (!image) image = visible_part(display, window, attributes);
    if (!image) return fail("could not read window " + std::to_string(window));
    std::vector<std::uint8_t> rgb = rgb_of(image);
    int width = image->width, height = image->height;
    XDestroyImage(image);
    XCloseDisplay(display);
    auto jpeg = imaging::encode_rgb_jpeg(rgb, width, height, kQuality);
    if (!jpeg) return fail("could not encode the picture");
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(jpeg->data()), std::streamsize(jpeg->size()));
    if (!file) return fail("could not write " + out);
    return 0;
}
