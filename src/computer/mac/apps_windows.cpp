#include "computer/mac/apps_windows.h"

#include <cmath>

namespace computer::mac {

namespace {

constexpr double kMinimumSide = 40;

// `value` clamped to [low, high] and truncated toward zero, NaN as 0: what a saturating
// float-to-integer conversion gives.
template <typename Int>
Int saturate(double value, double low, double high) {
    if (std::isnan(value)) return 0;
    if (value <= low) return static_cast<Int>(low);
    if (value >= high) return static_cast<Int>(high);
    return static_cast<Int>(value);
}

}  // namespace

std::uint32_t window_number_from(double value) {
    return saturate<std::uint32_t>(value, 0.0, 4294967295.0);
}

std::int32_t pid_from(double value) {
    return saturate<std::int32_t>(value, -2147483648.0, 2147483647.0);
}

std::optional<CountedWindow> count_window(const WindowFacts& facts) {
    if (!facts.layer || *facts.layer != 0) return std::nullopt;
    // A missing alpha is an opaque window; a present one must be above 0.
    if (facts.alpha && !(*facts.alpha > 0)) return std::nullopt;
    if (!facts.bounds || !(facts.bounds->width >= kMinimumSide) ||
        !(facts.bounds->height >= kMinimumSide)) {
        return std::nullopt;
    }
    if (!facts.number || !facts.owner_pid) return std::nullopt;
    return CountedWindow{facts.owner_name.value_or(""), window_number_from(*facts.number),
                         pid_from(*facts.owner_pid)};
}

}  // namespace computer::mac
