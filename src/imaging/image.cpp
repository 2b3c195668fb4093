/*
 * Sizes the buffer of a packed RGB picture and reaches its pixels by coordinate; `at` and `set`
 * need x and y inside the picture.
 */
#include "imaging/image.h"

namespace imaging {

Image::Image(int w, int h, Rgb fill) : width(w > 0 ? w : 0), height(h > 0 ? h : 0) {
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    if (fill == Rgb{}) return;  // already zero
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = fill.r;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.b;
    }
}

Rgb Image::at(int x, int y) const {
    // At width 10, pixel (2, 1) starts at byte 1 × 30 + 2 × 3 = 36.
    const std::size_t i = static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

void Image::set(int x, int y, Rgb color) {
    const std::size_t i = static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 3;
    pixels[i] = color.r;
    pixels[i + 1] = color.g;
    pixels[i + 2] = color.b;
}

}  // namespace imaging
