/*
 * Turns lower-cased names into modifier masks and virtual key codes by looking them up in constant
 * tables. key_entry sends one-byte names to character_key, which indexes by letter or digit and
 * scans for punctuation; other names are looked up among the named keys. A name found in no table
 * gives an empty optional, which the parser reports as an error. Capitals match nothing here, so
 * callers must lower-case first.
 */
#include "computer/keys/key_table.h"

#include <array>
#include <utility>

#include "computer/keys/combo.h"

namespace computer::keys {

namespace {

struct Named {
    std::string_view name;
    KeyEntry entry;
};

constexpr std::pair<std::string_view, std::uint64_t> kModifiers[] = {
    {"cmd", kFlagCommand},      {"command", kFlagCommand}, {"meta", kFlagCommand},
    {"super", kFlagCommand},    {"shift", kFlagShift},     {"ctrl", kFlagControl},
    {"control", kFlagControl},  {"alt", kFlagAlternate},   {"opt", kFlagAlternate},
    {"option", kFlagAlternate}, {"fn", kFlagSecondaryFn},
};

// The second value is KeyEntry::fn, false where omitted. "delete" is the same key as "backspace"
// (51), while "del" is forward deletion (117) with fn set.
constexpr Named kNamedKeys[] = {
    {"return", {36}},
    {"enter", {36}},
    {"tab", {48}},
    {"space", {49}},
    {"delete", {51}},
    {"backspace", {51}},
    {"escape", {53}},
    {"esc", {53}},
    {"equal", {24}},
    {"minus", {27}},
    {"quote", {39}},
    {"comma", {43}},
    {"slash", {44}},
    {"period", {47}},
    {"semicolon", {41}},
    {"backslash", {42}},
    {"grave", {50}},
    {"f1", {122}},
    {"f2", {120}},
    {"f3", {99}},
    {"f4", {118}},
    {"f5", {96}},
    {"f6", {97}},
    {"f7", {98}},
    {"f8", {100}},
    {"f9", {101}},
    {"f10", {109}},
    {"f11", {103}},
    {"f12", {111}},
    {"home", {115, true}},
    {"end", {119, true}},
    {"pageup", {116, true}},
    {"page_up", {116, true}},
    {"pagedown", {121, true}},
    {"page_down", {121, true}},
    {"del", {117, true}},
    {"forwarddelete", {117, true}},
    {"forward_delete", {117, true}},
    {"left", {123, true}},
    {"right", {124, true}},
    {"down", {125, true}},
    {"up", {126, true}},
};

// Virtual key codes of the ANSI keys that type each character.
constexpr std::array<std::uint16_t, 26> kLetterCodes = {
    0, 11, 8, 2, 14, 3, 5, 4, 34, 38, 40, 37, 46, 45, 31, 35, 12, 15, 1, 17, 32, 9, 13, 7, 16, 6,
};
// Indexed by the digit's value. The codes do not run in digit order: 5 is 23 but 6 is 22.
constexpr std::array<std::uint16_t, 10> kDigitCodes = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
constexpr std::pair<char, std::uint16_t> kPunctuation[] = {
    {'\'', 39}, {',', 43}, {'-', 27},  {'.', 47}, {'/', 44}, {';', 41},
    {'=', 24},  {'[', 33}, {'\\', 42}, {']', 30}, {'`', 50},
};

std::optional<KeyEntry> character_key(char c) {
    // For example, 'l' is index 11 and gives code 37.
    if (c >= 'a' && c <= 'z') return KeyEntry{kLetterCodes[static_cast<std::size_t>(c - 'a')]};
    if (c >= '0' && c <= '9') return KeyEntry{kDigitCodes[static_cast<std::size_t>(c - '0')]};
    for (const auto& [ch, code] : kPunctuation) {
        if (ch == c) return KeyEntry{code};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> modifier_mask(std::string_view lower_name) {
    for (const auto& [name, mask] : kModifiers) {
        if (name == lower_name) return mask;
    }
    return std::nullopt;
}

std::optional<KeyEntry> key_entry(std::string_view lower_name) {
    // The size counts bytes, so a character outside ASCII, which takes two or more in UTF-8, goes
    // on to the named keys and finds nothing, as does an empty name.
    if (lower_name.size() == 1) return character_key(lower_name[0]);
    for (const auto& named : kNamedKeys) {
        if (named.name == lower_name) return named.entry;
    }
    return std::nullopt;
}

}  // namespace computer::keys
