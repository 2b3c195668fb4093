#include "common/shortest_decimal.h"

#include <charconv>
#include <cstdlib>

namespace common {

ShortestDecimal shortest_decimal(double value) {
    // std::to_chars without a precision gives the shortest round-trip form; its scientific
    // form "d.ddde±x" is the easiest to take apart.
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)ec;  // 64 bytes always suffice for a double
    ShortestDecimal out;
    const char* p = buffer;
    if (*p == '-') {
        out.negative = true;
        ++p;
    }
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.') out.digits.push_back(*p);
    }
    int exponent = 0;
    if (p < end) std::from_chars(p[1] == '+' ? p + 2 : p + 1, end, exponent);
    out.point = exponent + 1;
    if (out.digits == "0") out.point = 1;
    return out;
}

}  // namespace common
