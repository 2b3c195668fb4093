// Image thumbnails and JPEG encoding, the platform's image library (ImageIO on a Mac).
//
// The capture code shrinks a large screenshot in-process in three steps, each of which may
// give nothing, in which case the caller falls back to the `sips` tool:
//   1. `image_source_from_data`: take the encoded bytes (the picture is not decoded yet);
//   2. `create_thumbnail`: decode image 0 (always from the full image, with its orientation
//      applied) and scale it so its longer side is `max_pixel_size`; pictures already within
//      that size are not enlarged;
//   3. `encode_jpeg`: encode the thumbnail as one JPEG at a lossy quality in 0.0 ... 1.0.
// Nothing here throws or crashes on hostile bytes: bad input gives an empty optional.
// `decoded_pixel_size` reads the size the decoder would produce without decoding pixels.
//
// Threading: every function may be called from any thread; values are independent.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace computer::ffi {

struct ImagePixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const ImagePixelSize&) const = default;
};

// Encoded image bytes held for decoding (the platform's image source over a data object).
class ImageSource {
  public:
    explicit ImageSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::span<const std::uint8_t> bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// The platform's own pixel layout for a decoded picture (defined by the implementation).
struct NativePixels;

// A decoded picture. Pictures the caller builds are 8-bit RGB in `rgb` (rows top to bottom,
// `width * 3` bytes per row). A thumbnail may instead keep the platform's own layout in
// `native`, with `rgb` empty, so that re-encoding it skips colour conversions; `encode_jpeg`
// takes either form.
struct DecodedImage {
    DecodedImage() = default;
    DecodedImage(int width_pixels, int height_pixels, std::vector<std::uint8_t> rgb_pixels)
        : width(width_pixels), height(height_pixels), rgb(std::move(rgb_pixels)) {}

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::shared_ptr<const NativePixels> native;
};

// Copies `bytes` into a source; empty when there are no bytes at all (the platform makes
// no source over empty data).
std::optional<ImageSource> image_source_from_data(std::span<const std::uint8_t> bytes);

// Image 0 of `source`, decoded and scaled so that its longer side is `max_pixel_size`
// (rounded to whole pixels; the shorter side keeps the aspect ratio and is at least 1).
// Empty when the bytes are not a decodable picture or the platform's thumbnailing is
// unavailable.
std::optional<DecodedImage> create_thumbnail(const ImageSource& source, double max_pixel_size);

// `image` as a baseline JPEG at `quality` (0.0 ... 1.0, clamped). Empty when encoding fails.
std::optional<std::vector<std::uint8_t>> encode_jpeg(const DecodedImage& image, double quality);

// Width and height from the JPEG header as the decoder reads it; empty when `bytes` are not
// a JPEG the decoder accepts.
std::optional<ImagePixelSize> decoded_pixel_size(std::span<const std::uint8_t> bytes);

}  // namespace computer::ffi
