#include "computer/mac/walk.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/utf8.h"
#include "computer/mac/tree_text.h"
#include "computer/mac/walk_attributes.h"

namespace computer::mac {

namespace {

// Sorted, for a binary search by exact bytes.
constexpr std::array<std::string_view, 33> kAlwaysListedRoles = {
    "AXButton",
    "AXCheckBox",
    "AXColorWell",
    "AXComboBox",
    "AXDateField",
    "AXDialog",
    "AXDisclosureTriangle",
    "AXDrawer",
    "AXHeading",
    "AXIncrementor",
    "AXLink",
    "AXList",
    "AXMenu",
    "AXMenuBarItem",
    "AXMenuButton",
    "AXMenuItem",
    "AXOutline",
    "AXPopUpButton",
    "AXPopover",
    "AXRadioButton",
    "AXRow",
    "AXSegmentedControl",
    "AXSheet",
    "AXSlider",
    "AXStepper",
    "AXTab",
    "AXTabGroup",
    "AXTable",
    "AXTextArea",
    "AXTextField",
    "AXToolbar",
    "AXWebArea",
    "AXWindow",
};
static_assert(std::ranges::is_sorted(kAlwaysListedRoles));

bool overlaps(const Rect& window, const Rect& frame) {
    return window.x < frame.x + frame.width && frame.x < window.x + window.width &&
           window.y < frame.y + frame.height && frame.y < window.y + window.height;
}

bool wholly_outside(const WalkContext& context, const std::optional<Rect>& frame) {
    if (!frame || !context.window_frame) return false;
    if (!(frame->width > 0 && frame->height > 0)) return false;
    return !overlaps(*context.window_frame, *frame);
}

bool gets_line(const ElementInfo& info) {
    if (is_always_listed_role(info.role)) return true;
    if (info.label) return true;
    return info.static_text && info.value && !common::trim(*info.value).empty();
}

bool element_room_left(const WalkContext& context) {
    return context.elems.size() < context.max_elements && context.text.size() <= kWalkTextLimit;
}

}  // namespace

std::uint64_t clamp_max_elements(std::uint64_t requested) {
    return std::clamp(requested, kMinMaxElements, kMaxMaxElements);
}

ffi::AxResult<ffi::Cf> AccessibilityAttributeSource::copy_attributes(ffi::CfRef element,
                                                                     ffi::CfRef names) {
    return ffi::ax_copy_attributes(element, names);
}

bool is_always_listed_role(std::string_view role) {
    return std::ranges::binary_search(kAlwaysListedRoles, role);
}

void walk_tree(WalkContext& context, ffi::Cf element, std::uint64_t depth, std::uint64_t indent) {
    if (depth > kWalkMaxDepth || context.visited >= kWalkMaxVisits) {
        context.truncated = true;
        return;
    }
    ++context.visited;
    auto reply = context.source->copy_attributes(element.get(), context.names.get());
    if (!reply || !*reply) return;

    WalkedElement walked = read_walk_reply(reply->get(), element.get(), context.focused.get());
    const ElementInfo& info = walked.info;
    if (wholly_outside(context, info.frame)) return;

    const bool empty_frame = info.frame && !(info.frame->width > 0 && info.frame->height > 0);
    std::uint64_t child_indent = indent;
    if (!empty_frame && gets_line(info)) {
        if (!element_room_left(context)) {
            context.truncated = true;
            return;
        }
        const std::uint64_t n = context.elems.size() + 1;
        append_element_line(context.text, info, static_cast<std::size_t>(indent), n);
        context.elems.push_back(Elem{info.frame, std::move(element)});
        child_indent = indent + 1;
    }

    if (walked.children == nullptr) return;
    for (ffi::CfRef child : ffi::cf_array_items(walked.children)) {
        if (child == nullptr) continue;
        walk_tree(context, ffi::Cf::retain(child), depth + 1, child_indent);
        if (context.truncated && !element_room_left(context)) return;
    }
}

}  // namespace computer::mac
