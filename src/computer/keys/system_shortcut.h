// Which key combinations the system itself acts on (switching apps, Spotlight, Force Quit,
// input sources, Spaces), so that foreground key presses can refuse them. Pure; no state.
#pragma once

#include <span>

#include "computer/keys/combo.h"

namespace computer::keys {

bool is_system_shortcut(const Combo& combo);

// True when any combination of the list is a system shortcut.
bool is_system_shortcut(std::span<const Combo> combos);

}  // namespace computer::keys
