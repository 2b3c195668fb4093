/*
 * Matches a combination's flags and key code against a fixed set of shortcuts. Each flag is tested
 * on its own, so extra modifiers do not prevent a match: cmd+shift+tab counts just as cmd+tab
 * does.
 */
#include "computer/keys/system_shortcut.h"

#include <algorithm>
#include <cstdint>

namespace computer::keys {

namespace {

constexpr std::uint16_t kTab = 48;
constexpr std::uint16_t kSpace = 49;
constexpr std::uint16_t kEscape = 53;
constexpr std::uint16_t kLeftArrow = 123;
constexpr std::uint16_t kUpArrow = 126;

}  // namespace

bool is_system_shortcut(const Combo& combo) {
    const bool command = combo.flags & kFlagCommand;
    const bool control = combo.flags & kFlagControl;
    const bool option = combo.flags & kFlagAlternate;
    const auto key = combo.key_code;
    if (command && (key == kTab || key == kSpace)) return true;        // app switcher, Spotlight
    if (command && option && key == kEscape) return true;              // Force Quit
    if (control && key == kSpace) return true;                         // input sources
    // Codes 123 to 126 are left, right, down and up, so the range covers all four arrows.
    if (control && key >= kLeftArrow && key <= kUpArrow) return true;  // Spaces
    return false;
}

bool is_system_shortcut(std::span<const Combo> combos) {
    return std::ranges::any_of(combos, [](const Combo& c) { return is_system_shortcut(c); });
}

}  // namespace computer::keys
