#include "computer/call_overlay.h"

#include <nlohmann/json.hpp>

#include "common/utf8.h"
#include "computer/ffi/accessibility.h"
#include "computer/mac/secure_field.h"
#include "computer/request_context.h"
#include "computer/ui/activity_label.h"
#include "tools/tool_table.h"

namespace computer {

namespace {

constexpr std::size_t kDescriptionLimit = 30;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// The side of the square outlined around a point.
constexpr double kPointOutline = 28;

tools::Outline outline_of(std::string_view tool) {
    const tools::ToolRow* row = tools::find_tool(tool);
    return row ? row->outline : tools::Outline::none;
}

bool shows_typed_text(std::string_view tool) {
    const tools::ToolRow* row = tools::find_tool(tool);
    return row && row->label.rule == tools::LabelRule::typed_text;
}

// A JSON number member, integer or fraction.
std::optional<double> arg_number(const common::Json& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(name);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

}  // namespace

std::optional<std::string> target_description(const mac::StateStore& store,
                                              const mac::TargetContext& target,
                                              const common::Json& args) {
    const std::optional<std::uint64_t> n = arg_count(args, "element");
    if (!n) return std::nullopt;
    common::Result<mac::Elem> elem = mac::state_element(store, target, *n);
    if (!elem) return std::nullopt;
    for (const char* attribute : {"AXTitle", "AXDescription", "AXValue"}) {
        std::optional<std::string> text = ffi::copy_string_attr(elem->element.get(), attribute);
        if (!text || common::trim(*text).empty()) continue;
        if (common::scalar_count(*text) <= kDescriptionLimit) return text;
        std::size_t offset = 0;
        for (std::size_t i = 0; i + 1 < kDescriptionLimit; ++i) common::next_scalar(*text, offset);
        return text->substr(0, offset).append(kEllipsis);
    }
    return std::nullopt;
}

std::optional<std::string> call_activity_label(const mac::StateStore& store,
                                               const mac::TargetContext& target,
                                               std::string_view tool,
                                               const std::optional<std::string>& description,
                                               const common::Json& args) {
    if (shows_typed_text(tool) && arg_string(args, "text") &&
        mac::typing_field_secrecy(store, target, args) != mac::FieldSecrecy::plain) {
        common::Json without_text = args;
        without_text.erase("text");
        return ui::activity_label(tool, description, without_text);
    }
    return ui::activity_label(tool, description, args);
}

std::optional<ffi::Rect> target_rectangle(const mac::StateStore& store,
                                          const mac::TargetContext& target, std::string_view tool,
                                          const common::Json& args) {
    const common::Json* aimed = &args;
    switch (outline_of(tool)) {
        case tools::Outline::none:
            return std::nullopt;
        case tools::Outline::from:
            if (!args.is_object() || !args.contains("from")) return std::nullopt;
            aimed = &args["from"];
            break;
        case tools::Outline::target:
            break;
    }
    if (const std::optional<std::uint64_t> n = arg_count(*aimed, "element")) {
        common::Result<mac::Elem> elem = mac::state_element(store, target, *n);
        if (!elem) return std::nullopt;
        return elem->frame ? elem->frame : ffi::element_frame(elem->element.get());
    }
    const std::optional<double> x = arg_number(*aimed, "x");
    const std::optional<double> y = arg_number(*aimed, "y");
    if (!x || !y) return std::nullopt;
    common::Result<mac::ScreenPoint> point = mac::screenshot_to_screen(store, target, *x, *y);
    if (!point) return std::nullopt;
    const double half = kPointOutline / 2;
    return ffi::Rect{point->x - half, point->y - half, kPointOutline, kPointOutline};
}

}  // namespace computer
