// The text form of a coordinate in messages: the value rounded to a whole number, halves to
// even, written without a decimal point. The sign of a value that rounds to zero is kept
// ("-0.4" -> "-0"), and large values are written out in full ("1e20" ->
// "100000000000000000000"). A pure function; no state.
#pragma once

#include <string>

namespace computer::mac {

std::string rounded_coordinate_text(double value);

}  // namespace computer::mac
