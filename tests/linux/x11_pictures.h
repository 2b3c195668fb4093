// Pictures for the Linux-desktop tests, read independently of the helper: a rectangle of the
// screen as the X server shows it, a JPEG the helper or its capture tool wrote, how far two
// pictures differ over a rectangle, and the helper's overlay window on the display.
// The project's headers come before Xlib's, whose macros (Status, ...) clash with them.
#pragma once

#include "computer/ffi/geometry.h"
#include "imaging/image.h"
#include "imaging/jpeg.h"
#include "platform/linux/x11_display.h"

#include <X11/Xutil.h>

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace test_support {

// The status panel of helper process `helper`, once it is on screen (within 2 s).
inline std::optional<platform::linux_desktop::XWindow> overlay_of(pid_t helper) {
    for (int i = 0; i < 40; ++i) {
        for (const auto& w : platform::linux_desktop::x_windows())
            if (w.pid == helper && w.name == platform::linux_desktop::kPanelWindowName &&
                w.bounds.width > 300)
                return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

inline int mask_shift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// `drawable`'s pixels in the rectangle at (`x`, `y`) of it; empty when X cannot read them.
inline imaging::Image read_drawable(Drawable drawable, int x, int y, int width, int height) {
    using namespace platform::linux_desktop;
    XLock lock;
    XImage* image = XGetImage(x_display(), drawable, x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    // A pixmap's picture carries no visual: its pixels are the screen's default visual's.
    if (image->red_mask == 0) {
        const Visual* visual = DefaultVisual(x_display(), DefaultScreen(x_display()));
        image->red_mask = visual->red_mask;
        image->green_mask = visual->green_mask;
        image->blue_mask = visual->blue_mask;
    }
    imaging::Image out(width, height);
    const int r = mask_shift(image->red_mask), g = mask_shift(image->green_mask),
              b = mask_shift(image->blue_mask);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            unsigned long pixel = XGetPixel(image, column, row);
            std::uint8_t* to = &out.pixels[(std::size_t(row) * width + column) * 3];
            to[0] = std::uint8_t((pixel & image->red_mask) >> r);
            to[1] = std::uint8_t((pixel & image->green_mask) >> g);
            to[2] = std::uint8_t((pixel & image->blue_mask) >> b);
        }
    }
    XDestroyImage(image);
    return out;
}

// The screen in `area` (root coordinates).
inline imaging::Image read_screen(const computer::ffi::Rect& area) {
    using namespace platform::linux_desktop;
    Window root = 0;
    {
        XLock lock;
        root = DefaultRootWindow(x_display());
    }
    return read_drawable(root, int(area.x), int(area.y), int(area.width), int(area.height));
}

inline std::optional<imaging::Image> read_jpeg(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    auto picture = imaging::decode_jpeg(bytes);
    if (!picture) return std::nullopt;
    return std::move(*picture);
}

// The mean difference per channel between `picture` (taken at `scale` pixels a point) over
// `area` (points, from its top-left corner) and `reference`, a picture of that area alone at
// one pixel a point; 255 when `area` is not wholly in `picture`.
inline double mean_difference(const imaging::Image& picture, double scale,
                              const computer::ffi::Rect& area, const imaging::Image& reference) {
    const int left = int(area.x * scale + 0.5), top = int(area.y * scale + 0.5);
    const int width = int(area.width * scale), height = int(area.height * scale);
    if (left < 0 || top < 0 || left + width > picture.width || top + height > picture.height ||
        reference.empty() || width <= 0 || height <= 0)
        return 255;
    double total = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int rx = std::min(reference.width - 1, int(x / scale));
            const int ry = std::min(reference.height - 1, int(y / scale));
            const std::uint8_t* a =
                &picture.pixels[(std::size_t(top + y) * picture.width + (left + x)) * 3];
            const std::uint8_t* b = &reference.pixels[(std::size_t(ry) * reference.width + rx) * 3];
            for (int c = 0; c < 3; ++c) total += std::abs(int(a[c]) - int(b[c]));
        }
    }
    return total / (double(width) * height * 3);
}

}  // namespace test_support
