#include "computer/mac/screenshot_scale.h"

#include <algorithm>
#include <cmath>

namespace computer::mac {

double screenshot_scale(double picture_width, double window_width) {
    // std::max with 1.0 first keeps a NaN width from becoming the divisor.
    return picture_width / std::max(1.0, window_width);
}

double rounded_scale(double scale) {
    return std::round(scale * 1000.0) / 1000.0;
}

}  // namespace computer::mac
