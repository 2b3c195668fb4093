// The names the agent may use for modifiers and keys, and what they stand for on a US ANSI
// keyboard. Lookups take names already lower-cased (ASCII only). Pure; no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace computer::keys {

struct KeyEntry {
    std::uint16_t code = 0;
    // Navigation keys are sent with the secondary-fn flag, as a Mac keyboard sends them.
    bool fn = false;
};

// The flag mask of a modifier name ("cmd", "shift", ...), if it is one.
std::optional<std::uint64_t> modifier_mask(std::string_view lower_name);

// The virtual key of a key name: a single-byte character ("l", "7", "/") or a named key
// ("return", "f5", "pageup").
std::optional<KeyEntry> key_entry(std::string_view lower_name);

}  // namespace computer::keys
