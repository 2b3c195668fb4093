#include "common/number_text.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/shortest_decimal.h"

namespace common {

namespace {

std::string saturated_integer_text(double whole) {
    // 2^63 is exactly representable; every double at or beyond it saturates.
    constexpr double two_63 = 9223372036854775808.0;
    if (whole >= two_63) return std::to_string(std::numeric_limits<std::int64_t>::max());
    if (whole < -two_63) return std::to_string(std::numeric_limits<std::int64_t>::min());
    return std::to_string(static_cast<std::int64_t>(whole));
}

// The digits and point of a non-whole finite value, written out in positional form.
std::string positional_text(const ShortestDecimal& d) {
    std::string out;
    if (d.negative) out.push_back('-');
    const int n = static_cast<int>(d.digits.size());
    if (d.point <= 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-d.point), '0');
        out.append(d.digits);
    } else if (d.point >= n) {
        // Unreachable for a value with a fraction, but keeps the form total.
        out.append(d.digits);
        out.append(static_cast<std::size_t>(d.point - n), '0');
    } else {
        out.append(d.digits, 0, static_cast<std::size_t>(d.point));
        out.push_back('.');
        out.append(d.digits, static_cast<std::size_t>(d.point));
    }
    return out;
}

}  // namespace

std::string number_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    if (std::trunc(value) == value) return saturated_integer_text(value);
    return positional_text(shortest_decimal(value));
}

}  // namespace common
