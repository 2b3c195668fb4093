/*
 * Walks an application's accessibility tree from its menu bar and presses the first item found to
 * carry a given shortcut. The search keeps its own stack of owned elements instead of recursing:
 * each element taken off is tried as the item itself, and only when that gives nothing are its
 * children pushed. An empty result covers a missing menu bar, no match and a search that ran into
 * its bounds alike.
 */
#include "computer/mac/menu_shortcut.h"

#include <cmath>
#include <utility>
#include <vector>

#include "common/utf8.h"
#include "computer/ffi/accessibility.h"
#include "computer/mac/tool_run.h"

namespace computer::mac {

namespace {

// Shift, Option and Control together (1 + 2 + 4). The no-Command bit, 8, is left out because it is
// tested separately.
constexpr std::int64_t kLowModifierBits = 7;

struct Pending {
    ffi::Cf element;
    std::uint64_t depth = 0;
};

std::uint32_t raised(std::uint32_t c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// AXMenuItemCmdModifiers; missing or not a number counts as none.
std::int64_t modifiers_of(ffi::CfRef item) {
    ffi::AxResult<ffi::Cf> value = ffi::ax_copy_attribute(item, "AXMenuItemCmdModifiers");
    if (!value) return 0;
    std::optional<double> n = ffi::cf_number_double(value->get());
    // The bound lies just under 2^63, so the cast below cannot overflow; an infinite value is
    // turned away here too.
    if (!n || std::isnan(*n) || std::abs(*n) >= 9.2e18) return 0;
    return static_cast<std::int64_t>(*n);
}

bool reads_disabled(ffi::CfRef item) {
    ffi::AxResult<ffi::Cf> enabled = ffi::ax_copy_attribute(item, "AXEnabled");
    return enabled && ffi::cf_bool(std::move(*enabled)) == false;
}

// Tries one element as the item that carries the shortcut: its title when it was pressed.
std::optional<std::string> press_if_carrying(ffi::CfRef element, std::int64_t wanted,
                                             std::uint32_t key_char) {
    std::optional<std::string> command_char = ffi::copy_string_attr(element, "AXMenuItemCmdChar");
    if (!command_char || command_char->empty()) return std::nullopt;
    if (!menu_item_matches(*command_char, modifiers_of(element), wanted, key_char)) {
        return std::nullopt;
    }
    // Read only after a match, which spares the other elements this query. An AXEnabled that
    // cannot be read does not count as disabled.
    if (reads_disabled(element)) return std::nullopt;
    if (ffi::ax_perform_action(element, "AXPress") != ffi::kAxSuccess) return std::nullopt;
    // The press has already happened, so some text must come back: an empty result would let the
    // search go on and press a second item.
    return ffi::copy_string_attr(element, "AXTitle").value_or(*command_char);
}

void push_children(std::vector<Pending>& stack, ffi::CfRef element, std::uint64_t depth) {
    ffi::AxResult<ffi::Cf> children = ffi::ax_copy_attribute(element, "AXChildren");
    if (!children) return;
    const std::vector<ffi::CfRef> items = ffi::cf_array_items(children->get());
    // Reversed, so that the first child is popped next: the menus' own order.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // The array is released when this function returns, so each stacked child needs a
        // reference of its own.
        if (*it != nullptr) stack.push_back({ffi::Cf::retain(*it), depth + 1});
    }
}

}  // namespace

// Command has no bit here and is dropped: Command with Shift and Control gives 1 + 4 = 5.
std::int64_t menu_modifier_bits(std::uint64_t flags) {
    std::int64_t bits = 0;
    if (flags & keys::kFlagShift) bits |= kMenuModifierShift;
    if (flags & keys::kFlagAlternate) bits |= kMenuModifierOption;
    if (flags & keys::kFlagControl) bits |= kMenuModifierControl;
    return bits;
}

// Only the item's character is raised, so `key_char` must already be a capital: "s" with modifiers
// 0 matches 'S' with wanted 0, while modifiers 1 or 8 do not.
bool menu_item_matches(std::string_view command_char, std::int64_t modifiers, std::int64_t wanted,
                       std::uint32_t key_char) {
    if (command_char.empty() || (modifiers & kMenuModifierNoCommand) != 0) return false;
    if ((modifiers & kLowModifierBits) != wanted) return false;
    std::size_t offset = 0;
    return raised(common::next_scalar(command_char, offset)) == key_char;
}

std::optional<std::string> press_menu_shortcut(pid_t pid, const keys::Combo& combo) {
    const ffi::Cf app = application_element(pid);
    ffi::AxResult<ffi::Cf> bar = ffi::ax_copy_attribute(app.get(), "AXMenuBar");
    if (!bar || !*bar) return std::nullopt;
    const std::int64_t wanted = menu_modifier_bits(combo.flags);

    std::vector<Pending> stack;
    stack.push_back({std::move(*bar), 0});
    std::uint64_t popped = 0;
    while (!stack.empty() && popped < kMenuSearchMaxElements) {
        Pending next = std::move(stack.back());
        stack.pop_back();
        ++popped;
        // Elements at depth 6 are still tried; their children are pushed at depth 7 and dropped
        // here, each having used up one of the 3000.
        if (next.depth > kMenuSearchMaxDepth) continue;
        if (std::optional<std::string> title =
                press_if_carrying(next.element.get(), wanted, combo.key_char)) {
            return title;
        }
        push_children(stack, next.element.get(), next.depth);
    }
    return std::nullopt;
}

}  // namespace computer::mac
