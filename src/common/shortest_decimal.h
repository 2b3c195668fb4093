// The shortest decimal digits that read back as the same double.
//
// Shared by every place that prints a floating-point number: the JSON writer and the number
// forms of messages and tree text. Pure functions; no state.
#pragma once

#include <string>

namespace common {

// A finite double as digits and a decimal point position: the value is
// `(negative ? -1 : 1) * 0.d1d2d3... * 10^point`. Zero is digits "0", point 1.
struct ShortestDecimal {
    bool negative = false;
    std::string digits;
    int point = 0;
};

// REQUIRES: `value` is finite.
ShortestDecimal shortest_decimal(double value);

}  // namespace common
