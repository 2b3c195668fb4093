#include "support/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "computer/ffi/image.h"
#include "imaging/jpeg.h"

namespace test_support {

using imaging::Image;
using imaging::Rgb;

Image two_tone_image(int width, int height) {
    Image image(width, height, Rgb{200, 40, 40});
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width; ++x) image.set(x, y, Rgb{20, 60, 220});
    }
    return image;
}

Image gradient_image(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.set(x, y,
                      {static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)),
                       static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)), 128});
        }
    }
    return image;
}

Image checkerboard(int width, int height, int cell) {
    Image image(width, height, Rgb{255, 255, 255});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((x / cell + y / cell) % 2 == 0) image.set(x, y, Rgb{0, 0, 0});
        }
    }
    return image;
}

Image noisy_photo(int width, int height) {
    Image image(width, height);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 14.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = x / double(width), v = y / double(height);
            double r = 120 + 90 * std::sin(u * 7.0 + v * 3.0);
            double g = 110 + 80 * std::cos(u * 4.0 - v * 9.0);
            double b = 100 + 70 * std::sin((u + v) * 11.0);
            if ((x / 97 + y / 61) % 5 == 0) r = 255 - r;  // edges
            const auto px = [&](double c) {
                return static_cast<std::uint8_t>(std::clamp(c + noise(random), 0.0, 255.0));
            };
            image.set(x, y, {px(r), px(g), px(b)});
        }
    }
    return image;
}

Bytes jpeg_of(const Image& image, int quality) {
    return imaging::encode_jpeg(image, quality).value();
}

Bytes platform_jpeg(int width, int height) {
    computer::ffi::DecodedImage image{width, height, {}};
    image.rgb.resize(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = std::uint8_t(i * 7 % 251);
    auto bytes = computer::ffi::encode_jpeg(image, 0.8);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(Bytes{});
}

Bytes flat_platform_jpeg(int width, int height, std::uint8_t grey) {
    computer::ffi::DecodedImage image{width, height, Bytes(std::size_t(width) * height * 3, grey)};
    return computer::ffi::encode_jpeg(image, 0.8).value_or(Bytes{});
}

Bytes base64_bytes(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    Bytes out;
    std::uint32_t group = 0;
    int bits = 0;
    for (char c : text) {
        const int v = value(c);
        if (v < 0) break;
        group = (group << 6) | std::uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t(group >> bits));
        }
    }
    return out;
}

void append_segment(Bytes& out, std::uint8_t marker, std::size_t payload, std::uint8_t fill) {
    const std::size_t length = payload + 2;
    out.insert(out.end(), {0xFF, marker, std::uint8_t(length >> 8), std::uint8_t(length)});
    out.insert(out.end(), payload, fill);
}

void append_frame(Bytes& out, std::uint8_t marker, std::uint16_t width, std::uint16_t height) {
    out.insert(out.end(), {0xFF, marker, 0x00, 0x11, 0x08, std::uint8_t(height >> 8),
                           std::uint8_t(height), std::uint8_t(width >> 8), std::uint8_t(width),
                           0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01});
}

Bytes undecodable_jpeg(std::uint16_t width, std::uint16_t height) {
    Bytes out{0xFF, 0xD8};
    append_frame(out, 0xC0, width, height);
    out.insert(out.end(), 64, 0x00);
    return out;
}

Bytes with_app1(Bytes jpeg, std::size_t payload, std::uint8_t fill) {
    Bytes segment;
    append_segment(segment, 0xE1, payload, fill);
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

}  // namespace test_support
