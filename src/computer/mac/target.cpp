#include "computer/mac/target.h"

#include <fmt/format.h>
#include <string>

#include "common/json.h"
#include "computer/ffi/accessibility.h"

namespace computer::mac {

namespace {

constexpr std::string_view kEitherElementOrPoint = "pass either `element` or both `x` and `y`";

const common::Json* member(const common::Json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

bool is_number_member(const common::Json& object, std::string_view name) {
    const common::Json* value = member(object, name);
    return value != nullptr && value->is_number();
}

std::optional<std::uint64_t> element_number(const common::Json& args) {
    const common::Json* value = member(args, "element");
    if (value == nullptr) return std::nullopt;
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value->get<std::int64_t>());
    }
    return std::nullopt;
}

ffi::Point centre_of(const Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

common::Result<Target> element_target(const StateStore& store, const TargetContext& context,
                                      std::uint64_t n) {
    Elem elem = TRY(state_element(store, context, n));
    std::optional<Rect> frame = elem.frame ? elem.frame : ffi::element_frame(elem.element.get());
    if (!frame) return common::fail("element " + std::to_string(n) + " has no position");
    return ElementTarget{std::move(elem.element), centre_of(*frame)};
}

}  // namespace

ffi::Point target_point(const Target& target) {
    if (const auto* element = std::get_if<ElementTarget>(&target)) return element->centre;
    return std::get<PointTarget>(target).point;
}

common::Result<Target> resolve_target(const StateStore& store, const TargetContext& context,
                                      const common::Json& args) {
    if (std::optional<std::uint64_t> n = element_number(args)) {
        if (is_number_member(args, "x") || is_number_member(args, "y")) {
            return common::fail(std::string(kEitherElementOrPoint));
        }
        return element_target(store, context, *n);
    }
    if (!is_number_member(args, "x") || !is_number_member(args, "y")) {
        return common::fail(std::string(kEitherElementOrPoint));
    }
    ScreenPoint p = TRY(screenshot_to_screen(store, context, member(args, "x")->get<double>(),
                                             member(args, "y")->get<double>()));
    return PointTarget{{p.x, p.y}};
}

common::Result<ffi::Point> point_arg(const StateStore& store, const TargetContext& context,
                                     const common::Json* value, std::string_view name) {
    const std::string quoted = fmt::format("`{}`", name);
    if (value == nullptr || !value->is_object()) return common::fail(quoted + " is required");
    common::Result<Target> target = resolve_target(store, context, *value);
    if (!target) return common::fail(target.error().context(quoted));
    // The element's reference goes with `target` here; only its point is kept.
    return target_point(*target);
}

common::Result<ffi::Point> window_centre(const StateStore& store, const TargetContext& context) {
    const State* state = lookup_state(store, context);
    if (state == nullptr || !state->frame) return common::fail("call computer_get_state first");
    return centre_of(*state->frame);
}

}  // namespace computer::mac
