// JPEG encoding and decoding with libjpeg-turbo.
//
// Decoding can use the library's own DCT scaling (a factor n/8), which is far cheaper than
// decoding at full size and shrinking afterwards. Hostile or truncated bytes give an error,
// never a crash; progressive pictures with an absurd number of scans are refused.
// Threading: every call uses its own library handle; call from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/error.h"
#include "imaging/image.h"

namespace imaging {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// A DCT scaling factor the decoder offers, num/denom.
struct ScaleFactor {
    int num = 1;
    int denom = 1;
};

// The size in the JPEG's frame header, as the decoder reads it.
common::Result<PixelSize> jpeg_header_size(std::span<const std::uint8_t> jpeg);

// The smallest decoder scaling factor whose result is still at least `min_longer_side` on
// the longer side of a `size` picture; 1/1 when none is (never enlarges).
ScaleFactor smallest_scale_at_least(PixelSize size, int min_longer_side);

// The smallest decoder scaling factor whose result still covers `target` in both directions;
// 1/1 when none does (never enlarges).
ScaleFactor smallest_scale_covering(PixelSize size, PixelSize target);

// The size a picture of `size` decodes to at `factor`.
PixelSize scaled_size(PixelSize size, ScaleFactor factor);

common::Result<Image> decode_jpeg(std::span<const std::uint8_t> jpeg, ScaleFactor factor = {});

// A picture in the codec's own form: one luma plane (grey pictures) or luma and two chroma
// planes at `subsampling` (the library's TJSAMP_* value). Going through this form instead
// of RGB spares a colour conversion and chroma resampling each way.
struct YcbcrPlanes {
    int width = 0;
    int height = 0;
    int subsampling = 0;
    std::vector<Plane> planes;
};

// Decodes to planes at `factor`; fails (use `decode_jpeg`) for colour spaces without a
// planar form here, such as CMYK.
common::Result<YcbcrPlanes> decode_jpeg_planes(std::span<const std::uint8_t> jpeg,
                                               ScaleFactor factor);

// The plane sizes of a `width` × `height` picture at `subsampling`.
std::vector<PixelSize> plane_sizes(int width, int height, int subsampling);

common::Result<std::vector<std::uint8_t>> encode_jpeg_planes(const YcbcrPlanes& picture,
                                                             int quality);

// `quality` 1 ... 100 (clamped); 4:2:0 chroma subsampling like common photo encoders.
common::Result<std::vector<std::uint8_t>> encode_jpeg(const Image& image, int quality);
// The same over packed RGB rows held elsewhere (`width * height * 3` bytes).
common::Result<std::vector<std::uint8_t>> encode_rgb_jpeg(std::span<const std::uint8_t> rgb,
                                                          int width, int height, int quality);

}  // namespace imaging
