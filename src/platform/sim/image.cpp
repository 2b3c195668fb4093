// The platform's image library on the simulated desktop, done in-process with libjpeg-turbo.
#include "computer/ffi/image.h"

#include <algorithm>
#include <cmath>

#include "sim/render/jpeg.h"
#include "sim/render/resample.h"

namespace computer::ffi {
namespace {

// The exact thumbnail size: the longer side becomes `max_side` (never enlarged), the shorter
// one keeps the aspect ratio, rounded, at least one pixel.
sim::render::PixelSize thumbnail_size(sim::render::PixelSize full, int max_side) {
    const int longer = std::max(full.width, full.height);
    if (longer <= max_side) return full;
    const double ratio = static_cast<double>(max_side) / longer;
    const auto shorten = [&](int side) {
        return side == longer ? max_side : std::max(1, static_cast<int>(std::lround(side * ratio)));
    };
    return {shorten(full.width), shorten(full.height)};
}

}  // namespace

std::optional<ImageSource> image_source_from_data(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    return ImageSource(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::optional<DecodedImage> create_thumbnail(const ImageSource& source, double max_pixel_size) {
    if (!(max_pixel_size >= 1.0) || max_pixel_size > 1e6) return std::nullopt;
    const auto full = sim::render::jpeg_header_size(source.bytes());
    if (!full) return std::nullopt;
    const auto target = thumbnail_size(*full, static_cast<int>(std::lround(max_pixel_size)));
    // Let the decoder's DCT scaling do most of the shrinking, then resample the rest exactly.
    const auto factor =
        sim::render::smallest_scale_at_least(*full, std::max(target.width, target.height));
    auto decoded = sim::render::decode_jpeg(source.bytes(), factor);
    if (!decoded) return std::nullopt;
    sim::render::Image image =
        decoded->width == target.width && decoded->height == target.height
            ? std::move(*decoded)
            : sim::render::resize_image(*decoded, target.width, target.height);
    return DecodedImage{image.width, image.height, std::move(image.pixels)};
}

std::optional<std::vector<std::uint8_t>> encode_jpeg(const DecodedImage& image, double quality) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
        return std::nullopt;
    }
    if (!(quality >= 0.0)) quality = 0.0;  // NaN as well
    const int percent = static_cast<int>(std::lround(std::min(quality, 1.0) * 100.0));
    auto bytes = sim::render::encode_rgb_jpeg(image.rgb, image.width, image.height, percent);
    if (!bytes || bytes->empty()) return std::nullopt;
    return std::move(*bytes);
}

std::optional<ImagePixelSize> decoded_pixel_size(std::span<const std::uint8_t> bytes) {
    const auto size = sim::render::jpeg_header_size(bytes);
    if (!size) return std::nullopt;
    return ImagePixelSize{size->width, size->height};
}

}  // namespace computer::ffi
