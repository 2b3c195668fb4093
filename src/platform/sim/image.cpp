// The platform's image library on the simulated desktop, done in-process with libjpeg-turbo.
#include "computer/ffi/image.h"

#include <algorithm>
#include <cmath>

#include "sim/render/jpeg.h"
#include "sim/render/resample.h"

namespace computer::ffi {

// Thumbnails stay in the codec's planar YCbCr form between decoding and encoding.
struct NativePixels {
    sim::render::YcbcrPlanes planes;
};

namespace {

using sim::render::PixelSize;

// The exact thumbnail size: the longer side becomes `max_side` (never enlarged), the shorter
// one keeps the aspect ratio, rounded, at least one pixel.
PixelSize thumbnail_size(PixelSize full, int max_side) {
    const int longer = std::max(full.width, full.height);
    if (longer <= max_side) return full;
    const double ratio = static_cast<double>(max_side) / longer;
    const auto shorten = [&](int side) {
        return side == longer ? max_side : std::max(1, static_cast<int>(std::lround(side * ratio)));
    };
    return {shorten(full.width), shorten(full.height)};
}

std::optional<DecodedImage> planar_thumbnail(std::span<const std::uint8_t> jpeg,
                                             sim::render::ScaleFactor factor, PixelSize target) {
    auto decoded = sim::render::decode_jpeg_planes(jpeg, factor);
    if (!decoded) return std::nullopt;
    sim::render::YcbcrPlanes planes{target.width, target.height, decoded->subsampling, {}};
    const auto sizes = sim::render::plane_sizes(target.width, target.height, decoded->subsampling);
    if (sizes.size() != decoded->planes.size()) return std::nullopt;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        planes.planes.push_back(sim::render::resize_plane(std::move(decoded->planes[i]),
                                                          sizes[i].width, sizes[i].height));
    }
    DecodedImage image(target.width, target.height, {});
    image.native = std::make_shared<const NativePixels>(NativePixels{std::move(planes)});
    return image;
}

std::optional<DecodedImage> rgb_thumbnail(std::span<const std::uint8_t> jpeg,
                                          sim::render::ScaleFactor factor, PixelSize target) {
    auto decoded = sim::render::decode_jpeg(jpeg, factor);
    if (!decoded) return std::nullopt;
    sim::render::Image image =
        sim::render::resize_image(std::move(*decoded), target.width, target.height);
    if (image.empty()) return std::nullopt;
    return DecodedImage(image.width, image.height, std::move(image.pixels));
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
    // The decoder's DCT scaling does most of the shrinking; the rest is resampled exactly.
    const auto factor =
        sim::render::smallest_scale_at_least(*full, std::max(target.width, target.height));
    // Pictures without a planar form (CMYK, say) go through RGB.
    if (auto planar = planar_thumbnail(source.bytes(), factor, target)) return planar;
    return rgb_thumbnail(source.bytes(), factor, target);
}

std::optional<std::vector<std::uint8_t>> encode_jpeg(const DecodedImage& image, double quality) {
    if (!(quality >= 0.0)) quality = 0.0;  // NaN as well
    const int percent = static_cast<int>(std::lround(std::min(quality, 1.0) * 100.0));
    common::Result<std::vector<std::uint8_t>> bytes = common::fail("no picture");
    if (image.native) {
        const auto& planes = image.native->planes;
        if (planes.width != image.width || planes.height != image.height) return std::nullopt;
        bytes = sim::render::encode_jpeg_planes(planes, percent);
    } else {
        bytes = sim::render::encode_rgb_jpeg(image.rgb, image.width, image.height, percent);
    }
    if (!bytes || bytes->empty()) return std::nullopt;
    return std::move(*bytes);
}

std::optional<ImagePixelSize> decoded_pixel_size(std::span<const std::uint8_t> bytes) {
    const auto size = sim::render::jpeg_header_size(bytes);
    if (!size) return std::nullopt;
    return ImagePixelSize{size->width, size->height};
}

}  // namespace computer::ffi
