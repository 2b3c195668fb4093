// The key-combination parser: turns the agent's key text ("cmd+l", "cmd+a delete") into the
// combinations to press, in order, before any event is sent, so a bad key string sends
// nothing. Pure functions; no state; callable from any thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "computer/keys/combo.h"

namespace computer::keys {

// Splits `keys` on Unicode white space into combinations and each at "+" into modifiers and
// a final key. Never empty on success. The error messages quote the combination and the
// parts as the caller wrote them and carry no prefix.
common::Result<std::vector<Combo>> parse(std::string_view keys);

// The character a key part stands for when it is exactly one Unicode character, with ASCII
// a-z raised to A-Z; else `kNoKeyChar`.
std::uint32_t key_char(std::string_view key_as_written);

}  // namespace computer::keys
