#include "computer/mac/state_point_text.h"

#include <cmath>

#include <fmt/format.h>

namespace computer::mac {

std::string rounded_coordinate_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Rounding to an integral double under the default (to nearest, ties to even) mode
    // looks at the exact binary value, so 0.49999999999999994 stays below the tie.
    const double whole = std::nearbyint(value);
    // "{:.0f}" prints the exact decimal expansion of an integral double and keeps "-0".
    return fmt::format("{:.0f}", whole);
}

}  // namespace computer::mac
