// The window list's bounds dictionaries read with the platform-object calls alone, the same
// on every platform.
#include "computer/ffi/quartz.h"

namespace computer::ffi {

std::optional<Rect> rect_from_bounds(CfRef bounds) {
    if (!cf_is_dictionary(bounds)) return std::nullopt;
    std::optional<double> x = cf_number_double(cf_dictionary_value(bounds, "X"));
    std::optional<double> y = cf_number_double(cf_dictionary_value(bounds, "Y"));
    std::optional<double> w = cf_number_double(cf_dictionary_value(bounds, "Width"));
    std::optional<double> h = cf_number_double(cf_dictionary_value(bounds, "Height"));
    if (!x || !y || !w || !h) return std::nullopt;
    return Rect{*x, *y, *w, *h};
}

}  // namespace computer::ffi
