// Decoding a JPEG straight to a smaller exact size: the decoder's DCT scaling takes the
// picture to the smallest n/8 size still covering the target, and the resampler does the
// rest, so any target size comes out exactly at little more than the cost of the scaled
// decode. Shared by the in-process thumbnail and the stand-in `sips`. Pure functions.
#pragma once

#include <cstdint>
#include <span>

#include "common/error.h"
#include "imaging/jpeg.h"

namespace imaging {

// `size` fitted within `max_side` on its longer side, keeping the aspect ratio (rounded, at
// least one pixel); sizes already within are kept (never enlarged).
PixelSize fit_within(PixelSize size, int max_side);

// `jpeg` decoded and resampled to `target`, in the codec's planar form when it has one.
common::Result<YcbcrPlanes> decode_resized_planes(std::span<const std::uint8_t> jpeg,
                                                  PixelSize target);
// The same as RGB, for every picture the decoder reads (CMYK included).
common::Result<Image> decode_resized_rgb(std::span<const std::uint8_t> jpeg, PixelSize target);

// `jpeg` re-encoded at `target` size and `quality` (1 ... 100).
common::Result<std::vector<std::uint8_t>> resize_jpeg(std::span<const std::uint8_t> jpeg,
                                                      PixelSize target, int quality);

}  // namespace imaging
