/*
 * Checks the path from a text of key combinations to key events: parse splits the text at white
 * space and returns one Combo of flags, character and key code for each piece, or an error whose
 * render() gives the message. The results of parse are also fed to is_system_shortcut, and
 * key_char is checked alone. Most tests walk a table and use SCOPED_TRACE to name the failing row.
 * No state is shared between tests.
 */
#include "computer/keys/parse.h"

#include <gtest/gtest.h>

#include <string>

#include "computer/keys/system_shortcut.h"

namespace computer::keys {
namespace {

// The rows fix the order of the checks as well as the wording. A missing key is reported before a
// bad modifier, so "foo+" complains about the key and "foo+a" about "foo". The key is what follows
// the last plus, which leaves "cmd++" with no key and "cmd++a" with an empty modifier.
TEST(KeyParse, ErrorTexts) {
    struct Case {
        std::string keys;
        std::string message;
    };
    // Modifier and missing-key errors quote the whole combination, while unknown-key errors quote
    // only the key, both in the letter case written. Spaces always separate: "cmd + l" is three
    // pieces, and the first, "cmd" alone, is looked up as a key and fails.
    const Case cases[] = {
        {"", "`keys` is empty"},
        {" \t  ", "`keys` is empty"},
        {"\xE3\x80\x80\xC2\x85\xE2\x80\xA8", "`keys` is empty"},  // U+3000 U+0085 U+2028
        {"cmd+", "missing key in `cmd+`"},
        {"cmd++", "missing key in `cmd++`"},
        {"foo+", "missing key in `foo+`"},
        {"+", "missing key in `+`"},
        {"+a", "unknown modifier `` in `+a` (cmd, shift, ctrl, alt, fn)"},
        {"cmd++a", "unknown modifier `` in `cmd++a` (cmd, shift, ctrl, alt, fn)"},
        {"foo+a", "unknown modifier `foo` in `foo+a` (cmd, shift, ctrl, alt, fn)"},
        {"Hyper+a b", "unknown modifier `Hyper` in `Hyper+a` (cmd, shift, ctrl, alt, fn)"},
        {"a shift+Ctrl+Foo+x",
         "unknown modifier `Foo` in `shift+Ctrl+Foo+x` (cmd, shift, ctrl, alt, fn)"},
        {"cmd + l", "unknown key `cmd`; use computer_type for text"},
        {"cmd+\xC3\xA9", "unknown key `\xC3\xA9`; use computer_type for text"},
        {"cmd+F13", "unknown key `F13`; use computer_type for text"},
        {"shift", "unknown key `shift`; use computer_type for text"},
        {"kp_enter", "unknown key `kp_enter`; use computer_type for text"},
        {"cmd+KP1", "unknown key `KP1`; use computer_type for text"},
        // The earliest bad combination is reported, not a later one.
        {"cmd+a foo+b cmd+", "unknown modifier `foo` in `foo+b` (cmd, shift, ctrl, alt, fn)"},
        // A lone combining mark is an unknown key, quoted as written.
        {"\xCC\x81", "unknown key `\xCC\x81`; use computer_type for text"},
        // Control characters other than white space are part of a combination.
        {"cmd+\x01", "unknown key `\x01`; use computer_type for text"},
        // Broken UTF-8 cannot reach past its own piece.
        {"cmd+\xFF", "unknown key `\xEF\xBF\xBD`; use computer_type for text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto result = parse(c.keys);
        // Must be an ASSERT, because the next line reads error(), which is there only when parsing
        // failed.
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().render(), c.message);
    }
}

// Flags are a bit set, so order and repetition do not matter: cmd+shift+cmd gives 0x100000 |
// 0x20000 = 0x120000. The row with ten modifier names sets only five bits, since several names are
// aliases: 0x800000 + 0x100000 + 0x80000 + 0x40000 + 0x20000 = 0x9E0000.
TEST(KeyParse, Combinations) {
    struct Case {
        std::string keys;
        std::vector<Combo> combos;
    };
    // Letters are stored in upper case however they are written, without adding shift. Navigation
    // keys carry the fn bit 0x800000 by themselves, so "up" and "fn+up" are equal. "del" and
    // "delete" are different keys: 117 with the fn bit and 51 without it.
    const Case cases[] = {
        {"CMD+L", {{0x100000, 'L', 37}}},
        {"cmd+l", {{0x100000, 'L', 37}}},
        {"L", {{0, 'L', 37}}},  // shift is never implied
        {"cmd+shift+cmd+t", {{0x120000, 'T', 17}}},
        {"up", {{0x800000, kNoKeyChar, 126}}},
        {"shift+end", {{0x820000, kNoKeyChar, 119}}},
        {"fn+up", {{0x800000, kNoKeyChar, 126}}},
        {"cmd+a delete", {{0x100000, 'A', 0}, {0, kNoKeyChar, 51}}},
        {"\t cmd+a\n\xE2\x80\x83 return  ", {{0x100000, 'A', 0}, {0, kNoKeyChar, 36}}},
        {"del", {{0x800000, kNoKeyChar, 117}}},
        {"delete", {{0, kNoKeyChar, 51}}},
        {"Ctrl+Option+Meta+Super+Fn+Shift+Control+Alt+Opt+Command+x", {{0x9E0000, 'X', 7}}},
        {"cmd+/", {{0x100000, '/', 44}}},
        {"ctrl+7", {{0x40000, '7', 26}}},
        {"F12", {{0, kNoKeyChar, 111}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto result = parse(c.keys);
        ASSERT_TRUE(result.has_value()) << result.error().render();
        // Comparing the whole vector also checks the number and order of the combinations.
        EXPECT_EQ(*result, c.combos);
    }
}

// Every key name and its code, typed from the keyboard layout rather than from the parser.
TEST(KeyParse, EveryKeyHasItsVirtualKeyCode) {
    // The fn field marks keys for which parse must set kFlagSecondaryFn although the text does not
    // name it.
    struct Case {
        const char* name;
        std::uint16_t code;
        bool fn;
    };
    // The codes do not follow the alphabet, so each one has to be listed. Code 0 is the real key
    // "a" and cannot serve as a "no key" mark. Aliases such as "return" and "enter" share one
    // code, and f1 to f12 do not carry the fn bit.
    const Case cases[] = {
        {"a", 0, false},
        {"b", 11, false},
        {"c", 8, false},
        {"d", 2, false},
        {"e", 14, false},
        {"f", 3, false},
        {"g", 5, false},
        {"h", 4, false},
        {"i", 34, false},
        {"j", 38, false},
        {"k", 40, false},
        {"l", 37, false},
        {"m", 46, false},
        {"n", 45, false},
        {"o", 31, false},
        {"p", 35, false},
        {"q", 12, false},
        {"r", 15, false},
        {"s", 1, false},
        {"t", 17, false},
        {"u", 32, false},
        {"v", 9, false},
        {"w", 13, false},
        {"x", 7, false},
        {"y", 16, false},
        {"z", 6, false},
        {"0", 29, false},
        {"1", 18, false},
        {"2", 19, false},
        {"3", 20, false},
        {"4", 21, false},
        {"5", 23, false},
        {"6", 22, false},
        {"7", 26, false},
        {"8", 28, false},
        {"9", 25, false},
        {"'", 39, false},
        {",", 43, false},
        {"-", 27, false},
        {".", 47, false},
        {"/", 44, false},
        {";", 41, false},
        {"=", 24, false},
        {"[", 33, false},
        {"\\", 42, false},
        {"]", 30, false},
        {"`", 50, false},
        {"return", 36, false},
        {"enter", 36, false},
        {"tab", 48, false},
        {"space", 49, false},
        {"delete", 51, false},
        {"backspace", 51, false},
        {"escape", 53, false},
        {"esc", 53, false},
        {"equal", 24, false},
        {"minus", 27, false},
        {"quote", 39, false},
        {"comma", 43, false},
        {"slash", 44, false},
        {"period", 47, false},
        {"semicolon", 41, false},
        {"backslash", 42, false},
        {"grave", 50, false},
        {"f1", 122, false},
        {"f2", 120, false},
        {"f3", 99, false},
        {"f4", 118, false},
        {"f5", 96, false},
        {"f6", 97, false},
        {"f7", 98, false},
        {"f8", 100, false},
        {"f9", 101, false},
        {"f10", 109, false},
        {"f11", 103, false},
        {"f12", 111, false},
        {"home", 115, true},
        {"end", 119, true},
        {"pageup", 116, true},
        {"page_up", 116, true},
        {"pagedown", 121, true},
        {"page_down", 121, true},
        {"del", 117, true},
        {"forwarddelete", 117, true},
        {"forward_delete", 117, true},
        {"left", 123, true},
        {"right", 124, true},
        {"down", 125, true},
        {"up", 126, true},
    };
    for (const auto& c : cases) {
        // Each name is also tried behind "alt+", to show that a written modifier is added to the
        // key's own fn bit and does not replace it: "up" has only the fn bit, "alt+up" has both.
        for (std::string name : {std::string(c.name), std::string("alt+") + c.name}) {
            SCOPED_TRACE(name);
            auto result = parse(name);
            ASSERT_TRUE(result.has_value()) << result.error().render();
            // Checked before element 0 is read below.
            ASSERT_EQ(result->size(), 1u);
            EXPECT_EQ((*result)[0].key_code, c.code);
            const std::uint64_t base = name.starts_with("alt+") ? kFlagAlternate : 0;
            EXPECT_EQ((*result)[0].flags, base | (c.fn ? kFlagSecondaryFn : 0));
        }
    }
}

// Unicode lower-casing maps U+212A to a plain "k", so using it here would let a look-alike
// character press a real key.
TEST(KeyParse, NamesAreLowerCasedInAsciiOnly) {
    EXPECT_TRUE(parse("PageDown").has_value());
    EXPECT_TRUE(parse("SHIFT+Tab").has_value());
    // U+0130 (capital I with dot) must not fold to "i".
    EXPECT_FALSE(parse("\xC4\xB0").has_value());
    // The Kelvin sign U+212A must not fold to "k".
    EXPECT_FALSE(parse("cmd+\xE2\x84\xAA").has_value());
}

// Length is counted in Unicode scalars, not bytes: C3 A9 is two bytes but one scalar, 0xE9. Only
// ASCII letters are raised to upper case, as é would otherwise become 0xC9. An "e" with a
// combining accent looks like one character but is two scalars, so it has no key character.
TEST(KeyChar, OneCharacterKeysOnly) {
    EXPECT_EQ(key_char("a"), static_cast<std::uint32_t>('A'));
    EXPECT_EQ(key_char("Z"), static_cast<std::uint32_t>('Z'));
    EXPECT_EQ(key_char("["), static_cast<std::uint32_t>('['));
    EXPECT_EQ(key_char("\xC3\xA9"), 0xE9u);  // é stays as written
    EXPECT_EQ(key_char("tab"), kNoKeyChar);
    EXPECT_EQ(key_char(""), kNoKeyChar);
    EXPECT_EQ(key_char("e\xCC\x81"), kNoKeyChar);  // two scalars
}

TEST(SystemShortcut, YesAndNo) {
    struct Case {
        const char* keys;
        bool system;
    };
    // Extra modifiers do not hide a shortcut, as cmd+shift+tab shows. The test on flags cannot be
    // for equality, because arrow keys bring their own fn bit: ctrl+left parses to 0x40000 |
    // 0x800000 = 0x840000. Cmd+alt+esc needs both modifiers, and "a b cmd+tab" shows that a
    // shortcut counts even when it is not the first combination.
    const Case cases[] = {
        {"cmd+tab", true},      {"cmd+shift+tab", true}, {"cmd+space", true},
        {"cmd+alt+esc", true},  {"ctrl+space", true},    {"ctrl+left", true},
        {"ctrl+right", true},   {"ctrl+down", true},     {"ctrl+cmd+up", true},
        {"fn+cmd+tab", true},   {"a b cmd+tab", true},   {"cmd+escape", false},
        {"cmd+left", false},    {"alt+space", false},    {"tab", false},
        {"alt+esc", false},     {"ctrl+home", false},    {"ctrl+tab", false},
        {"shift+space", false}, {"cmd+a delete", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto combos = parse(c.keys);
        ASSERT_TRUE(combos.has_value()) << combos.error().render();
        EXPECT_EQ(is_system_shortcut(*combos), c.system);
    }
}

TEST(KeyParse, LongAndHostileInputsNeverCrash) {
    std::string many;
    // Each round ends in a space, so the text does too. That trailing space must not add an empty
    // combination, or the count would not be exactly 20000.
    for (int i = 0; i < 20000; ++i) many += "cmd+a ";
    auto result = parse(many);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->size(), 20000u);

    // Nothing follows the last plus, so this is a missing key, and the message must quote all
    // 100000 characters unshortened.
    std::string pluses(100000, '+');
    auto plus_result = parse(pluses);
    ASSERT_FALSE(plus_result.has_value());
    EXPECT_EQ(plus_result.error().render(), "missing key in `" + pluses + "`");

    // E2 announces a three-byte sequence but only two bytes are there, so decoding has to stop at
    // the end of the string.
    const std::string broken = "\xE2\x80";  // cut-off sequence at the end
    EXPECT_FALSE(parse(broken).has_value());
}

}  // namespace
}  // namespace computer::keys
