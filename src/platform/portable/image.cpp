// The platform's image library, done in-process with the project's JPEG code over
// libjpeg-turbo. Whether it makes thumbnails at all is the platform's to say
// (`thumbnails_available`).
#include "computer/ffi/image.h"

#include <utility>

#include "imaging/thumbnail.h"
#include "platform/portable/image_library.h"

namespace computer::ffi {

// Thumbnails stay in the codec's planar YCbCr form between decoding and encoding.
struct NativePixels {
    imaging::YcbcrPlanes planes;
};

std::optional<ImageSource> image_source_from_data(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    return ImageSource(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::optional<DecodedImage> create_thumbnail(const ImageSource& source, double max_pixel_size) {
    const auto size = imaging::thumbnail_size(source.bytes(), max_pixel_size);
    // The platform is asked only for an image the library could scale at all.
    if (!size || !platform::portable::thumbnails_available()) return std::nullopt;
    auto thumbnail = imaging::decode_thumbnail(source.bytes(), *size);
    if (!thumbnail) return std::nullopt;
    DecodedImage image(thumbnail->size.width, thumbnail->size.height, std::move(thumbnail->rgb));
    if (thumbnail->planes)
        image.native =
            std::make_shared<const NativePixels>(NativePixels{std::move(*thumbnail->planes)});
    return image;
}

std::optional<std::vector<std::uint8_t>> encode_jpeg(const DecodedImage& image, double quality) {
    const imaging::YcbcrPlanes* planes = image.native ? &image.native->planes : nullptr;
    auto bytes = imaging::encode_picture({{image.width, image.height}, image.rgb, planes}, quality);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

std::optional<ImagePixelSize> decoded_pixel_size(std::span<const std::uint8_t> bytes) {
    const auto size = imaging::jpeg_header_size(bytes);
    if (!size) return std::nullopt;
    return ImagePixelSize{size->width, size->height};
}

}  // namespace computer::ffi
