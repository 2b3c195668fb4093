// Pressing the menu item that carries a command shortcut, through accessibility, so that a
// background cmd+s saves without a key event.
//
// The application's menu bar is searched depth first in menu order. An item matches when
// its command character's first letter (a-z raised) is the combination's key, its modifier
// mask lacks the no-Command flag and its Shift, Option and Control bits are exactly the
// combination's; an item whose AXEnabled reads false is passed over, and so is one whose
// AXPress fails. The search is bounded: 3000 elements and 6 levels below the menu bar.
// Request thread only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "computer/keys/combo.h"

namespace computer::mac {

inline constexpr std::uint64_t kMenuSearchMaxElements = 3000;
inline constexpr std::uint64_t kMenuSearchMaxDepth = 6;

// AXMenuItemCmdModifiers bits.
inline constexpr std::int64_t kMenuModifierShift = 1;
inline constexpr std::int64_t kMenuModifierOption = 2;
inline constexpr std::int64_t kMenuModifierControl = 4;
inline constexpr std::int64_t kMenuModifierNoCommand = 8;

// The Shift, Option and Control bits of the Quartz flags, as a menu item records them.
std::int64_t menu_modifier_bits(std::uint64_t flags);

// Whether an item with `command_char` and `modifiers` carries the shortcut of `key_char`
// with `wanted` modifier bits (Command implied).
bool menu_item_matches(std::string_view command_char, std::int64_t modifiers, std::int64_t wanted,
                       std::uint32_t key_char);

// The pressed item's title (its command character when it has no readable title), or none.
std::optional<std::string> press_menu_shortcut(pid_t pid, const keys::Combo& combo);

}  // namespace computer::mac
