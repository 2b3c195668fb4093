// Accessibility values (points, sizes, ranges, error placeholders) and the conversions built
// on the accessibility calls.
#include <fmt/format.h>

#include "computer/ffi/accessibility.h"
#include "platform/sim/cf_object.h"

namespace computer::ffi {

using namespace platform::sim;

namespace {

// Null unless `value` is an accessibility value whose tag is also `type`, so a size is not read as
// a point. The pointer borrows from `value` and is good only while that object lives.
const CfAxValue* ax_value_of(CfRef value, AxValueType type) {
    auto* v = cf_as<CfAxValue>(value, CfKind::ax_value);
    return v && v->type == type ? v : nullptr;
}

}  // namespace

Cf make_ax_point(Point p) {
    return make_object<CfAxValue>(AxValueType::point, p.x, p.y);
}
Cf make_ax_size(Size s) {
    return make_object<CfAxValue>(AxValueType::size, s.width, s.height);
}
// Both numbers are stored as doubles, which hold integers exactly up to 2^53; `ax_value_range`
// casts them back.
Cf make_ax_range(Range r) {
    return make_object<CfAxValue>(AxValueType::range, static_cast<double>(r.location),
                                  static_cast<double>(r.length));
}

// Anything that is not an accessibility value gives `none` rather than a failure.
AxValueType ax_value_type(CfRef value) {
    auto* v = cf_as<CfAxValue>(value, CfKind::ax_value);
    return v ? v->type : AxValueType::none;
}

std::optional<Point> ax_value_point(CfRef value) {
    auto* v = ax_value_of(value, AxValueType::point);
    if (!v) return std::nullopt;
    return Point{v->a[0], v->a[1]};
}

std::optional<Size> ax_value_size(CfRef value) {
    auto* v = ax_value_of(value, AxValueType::size);
    if (!v) return std::nullopt;
    return Size{v->a[0], v->a[1]};
}

std::optional<Range> ax_value_range(CfRef value) {
    auto* v = ax_value_of(value, AxValueType::range);
    if (!v) return std::nullopt;
    return Range{static_cast<std::int64_t>(v->a[0]), static_cast<std::int64_t>(v->a[1])};
}

// The four slots are x, y, width and height, in that order.
std::optional<Rect> ax_value_rect(CfRef value) {
    auto* v = ax_value_of(value, AxValueType::rect);
    if (!v) return std::nullopt;
    return Rect{v->a[0], v->a[1], v->a[2], v->a[3]};
}

// An error placeholder keeps its code in the first slot as a double, so the cast restores the
// integer.
std::optional<AxCode> ax_value_error(CfRef value) {
    auto* v = ax_value_of(value, AxValueType::error);
    if (!v) return std::nullopt;
    return static_cast<AxCode>(v->a[0]);
}

std::optional<std::string> copy_string_attr(CfRef element, std::string_view name) {
    AxResult<Cf> value = ax_copy_attribute(element, name);
    if (!value) return std::nullopt;
    return cf_string(value->get());
}

// Built from two separate attribute calls. The position is checked before the size is asked for,
// so an element without a usable position costs one call, and a missing or mistyped half gives no
// frame at all.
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

// Some texts start with a code word and a colon, others are plain sentences; a code without its
// own case keeps its number, so -5 reads "accessibility error -5".
std::string ax_error_message(AxCode code) {
    switch (code) {
        case kAxErrorApiDisabled:
            return "permission_missing: accessibility";
        case kAxErrorCannotComplete:
            return "the app did not respond to accessibility (it may be busy)";
        case kAxErrorInvalidElement:
            return "stale_state: the element is gone";
        default:
            return fmt::format("accessibility error {}", code);
    }
}

}  // namespace computer::ffi
