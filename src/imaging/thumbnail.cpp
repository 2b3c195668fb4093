#include "imaging/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "imaging/jpeg_resize.h"

namespace imaging {

common::Result<PixelSize> thumbnail_size(std::span<const std::uint8_t> jpeg,
                                         double max_pixel_size) {
    if (!(max_pixel_size >= 1.0) || max_pixel_size > 1e6)
        return common::fail("thumbnail size out of range");
    const PixelSize full = TRY(jpeg_header_size(jpeg));
    return fit_within(full, static_cast<int>(std::lround(max_pixel_size)));
}

common::Result<Thumbnail> decode_thumbnail(std::span<const std::uint8_t> jpeg, PixelSize size) {
    if (auto planes = decode_resized_planes(jpeg, size))
        return Thumbnail{.size = size, .planes = std::move(*planes), .rgb = {}};
    Image rgb = TRY(decode_resized_rgb(jpeg, size));
    return Thumbnail{.size = {rgb.width, rgb.height}, .planes = {}, .rgb = std::move(rgb.pixels)};
}

common::Result<std::vector<std::uint8_t>> encode_picture(const PictureToEncode& picture,
                                                         double quality) {
    if (!(quality >= 0.0)) quality = 0.0;  // NaN as well
    const int percent = static_cast<int>(std::lround(std::min(quality, 1.0) * 100.0));
    std::vector<std::uint8_t> bytes;
    if (picture.planes) {
        const YcbcrPlanes& planes = *picture.planes;
        if (planes.width != picture.size.width || planes.height != picture.size.height)
            return common::fail("planes do not match the picture");
        bytes = TRY(encode_jpeg_planes(planes, percent));
    } else {
        bytes = TRY(encode_rgb_jpeg(picture.rgb, picture.size.width, picture.size.height, percent));
    }
    if (bytes.empty()) return common::fail("the encoder gave no bytes");
    return bytes;
}

}  // namespace imaging
