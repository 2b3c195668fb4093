// The platform's image library on the simulated desktop, done in-process with the project's
// JPEG code; the desktop can switch its thumbnails off.
#include "computer/ffi/image.h"

#include <cstdlib>
#include <utility>

#include "imaging/thumbnail.h"
#include "sim/client/call.h"

namespace computer::ffi {

namespace client = ::sim::client;

// Thumbnails stay in the codec's planar YCbCr form between decoding and encoding.
struct NativePixels {
    imaging::YcbcrPlanes planes;
};

namespace {

// Whether the desktop's image library makes thumbnails now (a person or a test can switch it
// off to exercise the sips fallback). Without a desktop, or when it does not say, it does.
bool thumbnails_available() {
    const char* socket = std::getenv("KOV_SIM_SOCKET");
    if (socket == nullptr || *socket == '\0') return true;
    const auto reply = client::call({{"op", "image_library"}}, client::Seconds(2.0));
    if (!reply.ok() || !reply.value.is_object()) return true;
    const auto it = reply.value.find("thumbnails");
    return it == reply.value.end() || !it->is_boolean() || it->get<bool>();
}

}  // namespace

std::optional<ImageSource> image_source_from_data(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    return ImageSource(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::optional<DecodedImage> create_thumbnail(const ImageSource& source, double max_pixel_size) {
    const auto size = imaging::thumbnail_size(source.bytes(), max_pixel_size);
    if (!size || !thumbnails_available()) return std::nullopt;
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
