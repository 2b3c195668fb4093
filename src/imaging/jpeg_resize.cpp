/*
 * Both decode functions get their factor from `factor_for`, which reads the header on its own
 * beforehand, and hand the decoded picture to the resampler for the exact size. `resize_jpeg`
 * tries planes first, and RGB when that fails.
 */
#include "imaging/jpeg_resize.h"

#include <algorithm>
#include <cmath>

#include "imaging/resample.h"

namespace imaging {
namespace {

common::Result<ScaleFactor> factor_for(std::span<const std::uint8_t> jpeg, PixelSize target) {
    // Refused first, because every factor would cover an empty target.
    if (target.width <= 0 || target.height <= 0) return common::fail("empty target size");
    const PixelSize full = TRY(jpeg_header_size(jpeg));
    return smallest_scale_covering(full, target);
}

}  // namespace

PixelSize fit_within(PixelSize size, int max_side) {
    const int longer = std::max(size.width, size.height);
    if (longer <= max_side || longer <= 0) return size;
    const double ratio = static_cast<double>(max_side) / longer;
    const auto shorten = [&](int side) {
        // The longer side takes `max_side` exactly, free of rounding. With a limit of 100, 3000 ×
        // 2 becomes 100 × 1, as 2 / 30 rounds to 0 and is raised to 1.
        return side == longer ? max_side : std::max(1, static_cast<int>(std::lround(side * ratio)));
    };
    return {shorten(size.width), shorten(size.height)};
}

common::Result<YcbcrPlanes> decode_resized_planes(std::span<const std::uint8_t> jpeg,
                                                  PixelSize target) {
    YcbcrPlanes decoded = TRY(decode_jpeg_planes(jpeg, TRY(factor_for(jpeg, target))));
    YcbcrPlanes out{target.width, target.height, decoded.subsampling, {}};
    const auto sizes = plane_sizes(target.width, target.height, decoded.subsampling);
    if (sizes.size() != decoded.planes.size())
        return common::fail("planes do not match the picture");
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        out.planes.push_back(
            resize_plane(std::move(decoded.planes[i]), sizes[i].width, sizes[i].height));
    }
    return out;
}

common::Result<Image> decode_resized_rgb(std::span<const std::uint8_t> jpeg, PixelSize target) {
    Image decoded = TRY(decode_jpeg(jpeg, TRY(factor_for(jpeg, target))));
    Image out = resize_image(std::move(decoded), target.width, target.height);
    if (out.empty()) return common::fail("cannot resample the picture");
    return out;
}

common::Result<std::vector<std::uint8_t>> resize_jpeg(std::span<const std::uint8_t> jpeg,
                                                      PixelSize target, int quality) {
    // A decoding failure here is dropped and the picture is decoded again as RGB, so the decoding
    // error a caller sees comes from the RGB path. An encoding failure is returned without that
    // retry.
    if (auto planes = decode_resized_planes(jpeg, target))
        return encode_jpeg_planes(*planes, quality);
    return encode_jpeg(TRY(decode_resized_rgb(jpeg, target)), quality);
}

}  // namespace imaging
