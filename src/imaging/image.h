// Pictures in memory: 8-bit RGB (the unit the renderer, codec and resampler work on) and
// single 8-bit planes (a codec's own layout).
//
// Rows run top to bottom, pixels left to right, three bytes (red, green, blue) each, no
// padding. A value type: copy and move freely; not shared between threads while written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3 bytes

    Image() = default;
    Image(int w, int h, Rgb fill = {});

    bool empty() const { return width <= 0 || height <= 0; }
    std::size_t stride() const { return static_cast<std::size_t>(width) * 3; }
    Rgb at(int x, int y) const;
    void set(int x, int y, Rgb color);
};

// One 8-bit channel (a codec's luma or chroma plane), rows top to bottom, `width` bytes each.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

}  // namespace imaging
