// The text form of a number read from the platform, as element values print it.
//
// Whole values print as a signed 64-bit integer, saturated at its limits ("-0.0" -> "0",
// 1e300 -> "9223372036854775807"). Every other value prints in the shortest decimal form
// that reads back to the same double, never in exponent form (1e-7 -> "0.0000001"); NaN
// and the infinities print as "NaN", "inf" and "-inf". A pure function; no state.
#pragma once

#include <string>

namespace common {

std::string number_text(double value);

}  // namespace common
