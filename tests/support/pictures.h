// Pictures for tests and benchmarks: images with structure a resampler or codec must keep,
// their JPEGs, and JPEG streams built byte by byte for the readers of JPEG headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

// Blue (20, 60, 220) above, red (200, 40, 40) from row height / 2 down.
imaging::Image two_tone_image(int width, int height);
// Red rising left to right, green top to bottom, blue 128: resampling mistakes show.
imaging::Image gradient_image(int width, int height);
// Black and white squares of `cell` pixels, black at the top left.
imaging::Image checkerboard(int width, int height, int cell);
// Something like a photograph: soft colour fields, a few sharp edges and sensor noise, so an
// encoder has real work (flat pictures compress unrealistically well).
imaging::Image noisy_photo(int width, int height);

// The picture as a JPEG of the desktop's codec at `quality` (1 ... 100).
Bytes jpeg_of(const imaging::Image& image, int quality = 90);
// A JPEG from the platform's encoder at quality 0.8: bytes in a repeating ramp, or all
// `grey` when given.
Bytes platform_jpeg(int width, int height);
Bytes flat_platform_jpeg(int width, int height, std::uint8_t grey);

// The bytes of a picture sent as base64 text (read up to the first character that is not of
// the alphabet, so padding ends it).
Bytes base64_bytes(const std::string& text);

// JPEG structure, byte by byte.
// A marker segment of `payload` bytes of `fill`.
void append_segment(Bytes& out, std::uint8_t marker, std::size_t payload, std::uint8_t fill = 0x5A);
// A three-component frame header (SOFn) giving the picture's size.
void append_frame(Bytes& out, std::uint8_t marker, std::uint16_t width, std::uint16_t height);
// A JPEG whose header gives a size but whose image data cannot be decoded.
Bytes undecodable_jpeg(std::uint16_t width, std::uint16_t height);
// `jpeg` with an APP1 segment of `payload` bytes of `fill` right after its start marker.
Bytes with_app1(Bytes jpeg, std::size_t payload, std::uint8_t fill);

}  // namespace test_support
