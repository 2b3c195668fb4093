// Conversions built on the accessibility calls alone, the same on every platform.
#include "computer/ffi/accessibility.h"

namespace computer::ffi {

std::optional<std::string> copy_string_attr(CfRef element, std::string_view name) {
    AxResult<Cf> value = ax_copy_attribute(element, name);
    if (!value) return std::nullopt;
    return cf_string(value->get());
}

std::optional<Rect> element_frame(CfRef element) {
    AxResult<Cf> position = ax_copy_attribute(element, "AXPosition");
    if (!position) return std::nullopt;
    std::optional<Point> origin = ax_value_point(position->get());
    if (!origin) return std::nullopt;
    AxResult<Cf> size_value = ax_copy_attribute(element, "AXSize");
    if (!size_value) return std::nullopt;
    std::optional<Size> size = ax_value_size(size_value->get());
    if (!size) return std::nullopt;
    return Rect{origin->x, origin->y, size->width, size->height};
}

}  // namespace computer::ffi
