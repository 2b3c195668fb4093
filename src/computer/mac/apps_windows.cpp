/*
 * Turns window-list dictionaries into plain values in two steps: `read_facts` copies each entry's
 * values into optionals, and `count_window` decides from those alone. Numbers stay doubles until a
 * window has passed, and only then are narrowed to integers. List order is kept throughout, and
 * `running_apps_among` relies on it to put the front-most application first.
 */
#include "computer/mac/apps_windows.h"

#include <cmath>

#include "computer/ffi/cf.h"
#include "computer/ffi/quartz.h"

namespace computer::mac {

namespace {

constexpr double kMinimumSide = 40;

// `value` clamped to [low, high] and truncated toward zero, NaN as 0: what a saturating
// float-to-integer conversion gives.
template <typename Int>
Int saturate(double value, double low, double high) {
    // NaN would fail both comparisons below and reach the cast, whose result is undefined for it.
    if (std::isnan(value)) return 0;
    // The limits are handled before the cast because converting a double outside the integer's
    // range is undefined. As a pid, 3000000000 becomes 2147483647 and 12.9 becomes 12.
    if (value <= low) return static_cast<Int>(low);
    if (value >= high) return static_cast<Int>(high);
    return static_cast<Int>(value);
}

WindowFacts read_facts(computer::ffi::CfRef window) {
    namespace ffi = computer::ffi;
    WindowFacts facts;
    facts.layer = ffi::cf_number_double(ffi::cf_dictionary_value(window, ffi::kWindowLayer));
    facts.alpha = ffi::cf_number_double(ffi::cf_dictionary_value(window, ffi::kWindowAlpha));
    if (auto bounds = ffi::rect_from_bounds(ffi::cf_dictionary_value(window, ffi::kWindowBounds))) {
        facts.bounds = Rect{bounds->x, bounds->y, bounds->width, bounds->height};
    }
    facts.number = ffi::cf_number_double(ffi::cf_dictionary_value(window, ffi::kWindowNumber));
    facts.owner_pid = ffi::cf_number_double(ffi::cf_dictionary_value(window, ffi::kWindowOwnerPid));
    facts.owner_name = ffi::cf_string(ffi::cf_dictionary_value(window, ffi::kWindowOwnerName));
    return facts;
}

}  // namespace

std::uint32_t window_number_from(double value) {
    return saturate<std::uint32_t>(value, 0.0, 4294967295.0);
}

std::int32_t pid_from(double value) {
    return saturate<std::int32_t>(value, -2147483648.0, 2147483647.0);
}

std::optional<CountedWindow> count_window(const WindowFacts& facts) {
    // Unlike alpha, a missing layer rules the window out.
    if (!facts.layer || *facts.layer != 0) return std::nullopt;
    // A missing alpha is an opaque window; a present one must be above 0.
    if (facts.alpha && !(*facts.alpha > 0)) return std::nullopt;
    // The tests are negated so that a NaN side is rejected; `width < kMinimumSide` would be false
    // for NaN and let it through. A side of exactly 40 counts, 39.5 does not.
    if (!facts.bounds || !(facts.bounds->width >= kMinimumSide) ||
        !(facts.bounds->height >= kMinimumSide)) {
        return std::nullopt;
    }
    if (!facts.number || !facts.owner_pid) return std::nullopt;
    // A missing owner name does not rule the window out; `running_apps_among` then falls back to
    // an alias or the identifier.
    return CountedWindow{facts.owner_name.value_or(""), window_number_from(*facts.number),
                         pid_from(*facts.owner_pid)};
}

std::vector<CountedWindow> counted_windows() {
    // The owning handle has to live until the call below returns, since that call gets only a
    // borrowed reference.
    computer::ffi::Cf list = computer::ffi::copy_on_screen_windows();
    return counted_windows_in(list.get());
}

std::vector<CountedWindow> counted_windows_in(computer::ffi::CfRef list) {
    std::vector<CountedWindow> counted;
    // Entries that are not dictionaries read as windows without facts and never count.
    for (computer::ffi::CfRef window : computer::ffi::cf_array_items(list)) {
        if (auto one = count_window(read_facts(window))) counted.push_back(std::move(*one));
    }
    return counted;
}

}  // namespace computer::mac
