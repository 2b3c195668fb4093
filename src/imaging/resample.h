// Resizing a picture to an exact pixel size.
//
// Shrinking uses a triangle (tent) filter whose width follows the shrink ratio, so every
// source pixel contributes and thin lines do not vanish; enlarging is bilinear. Both are
// separable and in fixed point, cheap next to JPEG decoding. Pure functions; any thread.
#pragma once

#include "imaging/image.h"

namespace imaging {

// `source` resampled to `width` × `height` (each at least 1). An empty source gives an
// empty picture.
Image resize_image(const Image& source, int width, int height);
// The same, reusing the source's memory for the result where the shapes allow it.
Image resize_image(Image&& source, int width, int height);
// The same for one 8-bit plane.
Plane resize_plane(Plane&& source, int width, int height);

}  // namespace imaging
