// Keyboard names the desktop understands: menu shortcuts in scenes ("cmd+shift+s") and the
// virtual key codes of key events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Menu-item modifier bits as menu items report them.
inline constexpr std::int64_t kMenuShift = 1;
inline constexpr std::int64_t kMenuOption = 2;
inline constexpr std::int64_t kMenuControl = 4;
inline constexpr std::int64_t kMenuNoCommand = 8;

struct MenuShortcut {
    std::string key;             // the command character, letters upper case ("S")
    std::int64_t modifiers = 0;  // the bits above
};

// "cmd+s", "cmd+shift+z", "ctrl+cmd+f", "f5"; nothing for a malformed text.
std::optional<MenuShortcut> parse_menu_shortcut(std::string_view text);

// The character a virtual key code types without modifiers ("a", "1", "/"), or a name for
// keys that type none ("return", "tab", "space", "delete", "escape", "left", ...). Empty for
// unknown codes.
std::string key_code_name(std::uint16_t code);

// Event flag bits.
inline constexpr std::uint64_t kFlagShift = 0x20000;
inline constexpr std::uint64_t kFlagControl = 0x40000;
inline constexpr std::uint64_t kFlagOption = 0x80000;
inline constexpr std::uint64_t kFlagCommand = 0x100000;

// The virtual key code of a key name as `key_code_name` gives it; nothing for an unknown name.
std::optional<std::uint16_t> key_code_of(std::string_view name);

// The event flag of a modifier's name ("cmd", "shift", "option", "ctrl" and their other
// spellings), or 0 when the name is no modifier.
std::uint64_t modifier_flag(std::string_view name);

// A key event written as a trigger name: modifiers in the order ctrl, option, shift, cmd,
// then the key name ("cmd+shift+s", "return").
std::string key_trigger(std::uint16_t code, std::uint64_t flags);

}  // namespace sim
