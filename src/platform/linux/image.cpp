// The platform's image library on the Linux desktop: the project's own JPEG code over
// libjpeg-turbo, in-process.
#include "computer/ffi/image.h"

#include <algorithm>
#include <cmath>

#include "sim/render/jpeg_resize.h"

namespace computer::ffi {

// Thumbnails stay in the codec's planar YCbCr form between decoding and encoding.
struct NativePixels {
    sim::render::YcbcrPlanes planes;
};

std::optional<ImageSource> image_source_from_data(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    return ImageSource(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::optional<DecodedImage> create_thumbnail(const ImageSource& source, double max_pixel_size) {
    if (!(max_pixel_size >= 1.0) || max_pixel_size > 1e6) return std::nullopt;
    const auto full = sim::render::jpeg_header_size(source.bytes());
    if (!full) return std::nullopt;
    const auto target =
        sim::render::fit_within(*full, static_cast<int>(std::lround(max_pixel_size)));
    if (auto planes = sim::render::decode_resized_planes(source.bytes(), target)) {
        DecodedImage image(target.width, target.height, {});
        image.native = std::make_shared<const NativePixels>(NativePixels{std::move(*planes)});
        return image;
    }
    // Pictures without a planar form (CMYK, say) go through RGB.
    auto rgb = sim::render::decode_resized_rgb(source.bytes(), target);
    if (!rgb) return std::nullopt;
    return DecodedImage(rgb->width, rgb->height, std::move(rgb->pixels));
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
