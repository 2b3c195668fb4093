// Accessibility values (points, sizes, ranges, error placeholders).
#include "computer/ffi/accessibility.h"
#include "platform/portable/cf_object.h"

namespace computer::ffi {

using namespace platform::portable;

namespace {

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
Cf make_ax_range(Range r) {
    return make_object<CfAxValue>(AxValueType::range, static_cast<double>(r.location),
                                  static_cast<double>(r.length));
}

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

std::optional<Rect> ax_value_rect(CfRef value) {
    auto* v = ax_value_of(value, AxValueType::rect);
    if (!v) return std::nullopt;
    return Rect{v->a[0], v->a[1], v->a[2], v->a[3]};
}

std::optional<AxCode> ax_value_error(CfRef value) {
    auto* v = ax_value_of(value, AxValueType::error);
    if (!v) return std::nullopt;
    return static_cast<AxCode>(v->a[0]);
}

}  // namespace computer::ffi
