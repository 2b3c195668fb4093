// Thumbnails of JPEG pictures and their encoding, in the terms of a platform's image library
// (computer/ffi/image.h): the limit on a thumbnail's longer side is a real number of pixels,
// a quality runs from 0.0 to 1.0, and a thumbnail stays in the codec's planar form from
// decoding to encoding where the picture has one, which spares a colour conversion each way.
// Hostile bytes give an error, never a crash. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/error.h"
#include "imaging/jpeg.h"

namespace imaging {

// The size of the thumbnail of `jpeg` whose longer side is `max_pixel_size` pixels (rounded;
// the shorter side keeps the aspect ratio); pictures within the limit keep their size. An
// error for a limit below 1 or above a million, and for bytes that are not a JPEG the
// decoder reads.
common::Result<PixelSize> thumbnail_size(std::span<const std::uint8_t> jpeg, double max_pixel_size);

// A thumbnail as decoded: the codec's planes where the picture has a planar form, else packed
// RGB rows (CMYK pictures, say).
struct Thumbnail {
    PixelSize size;
    std::optional<YcbcrPlanes> planes;
    std::vector<std::uint8_t> rgb;  // empty when there are planes
};

// `jpeg` decoded and resampled to `size` (what `thumbnail_size` gave).
common::Result<Thumbnail> decode_thumbnail(std::span<const std::uint8_t> jpeg, PixelSize size);

// A picture to encode as a platform's image library holds one: `size` packed RGB rows, or
// the codec's planes, which must then be of that size.
struct PictureToEncode {
    PixelSize size;
    std::span<const std::uint8_t> rgb;
    const YcbcrPlanes* planes = nullptr;
};

// `picture` as a JPEG at `quality` (0.0 ... 1.0, clamped; NaN as 0.0).
common::Result<std::vector<std::uint8_t>> encode_picture(const PictureToEncode& picture,
                                                         double quality);

}  // namespace imaging
