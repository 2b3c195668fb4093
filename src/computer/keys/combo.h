// One key combination as the input layer sends it: the Quartz modifier flags to set on its
// key-down and key-up events, the macOS virtual key code, and the key's character for
// matching menu shortcuts. A plain value; no threading rule.
#pragma once

#include <cstdint>

namespace computer::keys {

// Quartz event flag masks (CGEventFlags) of the modifiers.
inline constexpr std::uint64_t kFlagShift = 0x20000;
inline constexpr std::uint64_t kFlagControl = 0x40000;
inline constexpr std::uint64_t kFlagAlternate = 0x80000;
inline constexpr std::uint64_t kFlagCommand = 0x100000;
inline constexpr std::uint64_t kFlagSecondaryFn = 0x800000;

// `Combo::key_char` of a key that is not exactly one character.
inline constexpr std::uint32_t kNoKeyChar = 0xFFFFFFFF;

struct Combo {
    std::uint64_t flags = 0;
    // The key's character as written, with ASCII a-z raised; never put into an event.
    std::uint32_t key_char = kNoKeyChar;
    std::uint16_t key_code = 0;

    bool operator==(const Combo&) const = default;
};

}  // namespace computer::keys
