// A menu item's shortcut as the accessibility bus gives it (an action's key binding) read as
// the AX menu-item attributes the core's menu-shortcut search reads.
//
// A key binding is "mnemonic;sequence;shortcut" (GTK, Gecko, Chromium) or the shortcut alone
// (Qt); the shortcut is written "<Control><Shift>s" or "Ctrl+Shift+S". Control is the
// shortcut key of this desktop and reads as the Mac's Command; Shift and Alt are the Shift
// and Option bits, and a shortcut without Control carries the no-Command bit. A printable
// key is the command character (letters raised); a named key (F5, Delete, Up, ...) is a
// virtual key code. Pure; safe on any thread. Private to the Linux platforms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::linux_desktop {

struct MenuShortcut {
    std::optional<std::string> command_char;  // AXMenuItemCmdChar
    std::optional<std::int64_t> virtual_key;  // AXMenuItemCmdVirtualKey
    std::int64_t modifiers = 0;               // AXMenuItemCmdModifiers
};

// The shortcut of a key binding; absent when it names none (a mnemonic alone, an empty or
// unreadable binding).
std::optional<MenuShortcut> menu_shortcut_of(std::string_view key_binding);

}  // namespace platform::linux_desktop
