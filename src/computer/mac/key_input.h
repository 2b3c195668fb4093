// Keyboard input as events: key combinations and typed text, delivered in the foreground or
// to the target process (see deliver_event.h).
//
// A combination is one key-down and key-up pair carrying the modifiers as flags (the
// modifier keys themselves are never pressed), 15 ms apart and followed by 30 ms. Text is
// typed one character at a time as Unicode key events with key code 0 and no flags, 8 ms
// after each character; control characters go out like any other. The pauses are part of
// the behaviour: applications drop input that comes faster. Each call makes its own event
// source. Request thread only; blocks for the pauses.
//
// A list of combinations and typed text ask the person's Stop before each combination and
// each character and send nothing more once it is seen (see input_stop.h); they answer how
// many went out.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "computer/keys/combo.h"
#include "computer/mac/input_state.h"
#include "computer/mac/input_stop.h"

namespace computer::mac {

void press_combo(pid_t pid, std::uint64_t flags, std::uint16_t key_code, bool foreground,
                 const InputContext& input = process_input());

// Each combination in order until a Stop is seen; the number pressed.
std::size_t press_combos(pid_t pid, const std::vector<keys::Combo>& combos, bool foreground,
                         const InputContext& input = process_input(),
                         const StopCheck& stopped = {});

// `text` is UTF-8; a byte sequence that is not UTF-8 types U+FFFD in its place. Each
// character in order until a Stop is seen; the number typed.
std::size_t type_text(pid_t pid, std::string_view text, bool foreground,
                      const InputContext& input = process_input(), const StopCheck& stopped = {});

// The UTF-16 units of one character: one, or a surrogate pair above U+FFFF.
std::u16string utf16_units(std::uint32_t scalar);

}  // namespace computer::mac
