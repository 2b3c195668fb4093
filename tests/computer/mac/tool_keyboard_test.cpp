// The keyboard tools' pure rules: which menu items carry a shortcut, the key and typing
// sentences, and the scroll amount.
#include <gtest/gtest.h>

#include "common/json.h"
#include "computer/keys/combo.h"
#include "computer/mac/menu_shortcut.h"
#include "computer/mac/tool_key.h"
#include "computer/mac/tool_scroll.h"
#include "computer/mac/tool_type.h"

namespace computer::mac {
namespace {

using common::Json;

// The expected values give shift 1, option 2 and control 4, combined by addition. Command adds
// nothing, so plain cmd+S gives 0.
TEST(MenuShortcut, ModifierBitsAreShiftOptionControlWithoutCommand) {
    using namespace keys;
    EXPECT_EQ(menu_modifier_bits(kFlagCommand), 0);
    EXPECT_EQ(menu_modifier_bits(kFlagCommand | kFlagShift), 1);
    EXPECT_EQ(menu_modifier_bits(kFlagCommand | kFlagAlternate), 2);
    EXPECT_EQ(menu_modifier_bits(kFlagCommand | kFlagControl), 4);
    // Command is missing here and the fn flag is set, yet the result is 1 + 2 + 4 = 7. The bits
    // therefore cannot tell a caller whether Command was held.
    EXPECT_EQ(menu_modifier_bits(kFlagShift | kFlagAlternate | kFlagControl | kFlagSecondaryFn), 7);
}

// `wanted` is in the form `menu_modifier_bits` returns, and `key_char` is the code point of the
// pressed key, with letters in upper case.
TEST(MenuShortcut, AnItemMatchesOnItsFirstCharacterAndExactlyItsModifiers) {
    struct Case {
        std::string command_char;
        std::int64_t modifiers;
        std::int64_t wanted;
        std::uint32_t key_char;
        bool matches;
    };
    // Modifiers must be equal, not merely included: an item with 3 (shift and option) does not
    // answer to 1 (shift). Bit 8 rejects the item even when the rest agrees, as in 12 = 8 + 4
    // against a wanted 4. For 16 | 1 only the low four bits count, which leaves 1. The é rows need
    // a decoded character, since é takes more than one byte in UTF-8.
    const std::vector<Case> cases = {
        {"S", 0, 0, 'S', true},      {"s", 0, 0, 'S', true},   {"S", 1, 0, 'S', false},
        {"S", 0, 1, 'S', false},     {"S", 1, 1, 'S', true},   {"S", 3, 1, 'S', false},
        {"S", 8, 0, 'S', false},      // no Command
        {"S", 12, 4, 'S', false},     // control without Command
        {"S", 16 | 1, 1, 'S', true},  // bits above the flags are not looked at
        {"Save", 0, 0, 'S', true},   {"", 0, 0, 'S', false},   {"T", 0, 0, 'S', false},
        {"é", 0, 0, 0xE9, true},     {"é", 0, 0, 0xC9, false},  // only a-z are raised
        {"1", 0, 0, '1', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command_char << " mods " << c.modifiers << " wanted "
                                        << c.wanted << " key " << c.key_char);
        EXPECT_EQ(menu_item_matches(c.command_char, c.modifiers, c.wanted, c.key_char), c.matches);
    }
}

TEST(KeySentences, TheBackgroundSentenceListsAccessibilityWorkAndHintsAtKeyEvents) {
    // The hint belongs to the third argument alone: it follows whether or not accessibility work
    // is listed, and is absent when no key event went out.
    const std::string hint =
        "; key events went to the app in the background: if nothing changed, retry with "
        "foreground: true";
    EXPECT_EQ(background_key_sentence("cmd+a", {"select all text"}, false),
              "pressed cmd+a (done in the background: select all text)");
    EXPECT_EQ(background_key_sentence("return", {}, true), "pressed return" + hint);
    EXPECT_EQ(background_key_sentence("cmd+a cmd+s x", {"select all text", "Save"}, true),
              "pressed cmd+a cmd+s x (done in the background: select all text, Save)" + hint);
    EXPECT_EQ(background_key_sentence("", {}, false), "pressed ");
}

TEST(TypeSentences, EachPathSaysWhatItDid) {
    // The arguments are whether the text was replaced and whether Return was pressed. The retry
    // advice is given only without Return.
    const std::string retry = "; if the app ignored it, retry with via: \"keys\"";
    EXPECT_EQ(inserted_sentence(false, false),
              "inserted the text at the cursor (accessibility)" + retry);
    EXPECT_EQ(inserted_sentence(true, false), "replaced the text (accessibility)" + retry);
    EXPECT_EQ(inserted_sentence(false, true),
              "inserted the text at the cursor (accessibility) and pressed return");
    EXPECT_EQ(inserted_sentence(true, true),
              "replaced the text (accessibility) and pressed return");

    // The arguments are cleared, character count, Return pressed and foreground. The count is put
    // in as it is, so 1 still reads "1 characters".
    EXPECT_EQ(typed_sentence(false, 5, false, false), "typed 5 characters as key events");
    EXPECT_EQ(typed_sentence(true, 0, true, true),
              "cleared and typed 0 characters as key events and pressed return (foreground)");
    EXPECT_EQ(typed_sentence(false, 1, true, false),
              "typed 1 characters as key events and pressed return");
}

TEST(ScrollAmount, AnIntegerOfEitherSignAsA32BitNumberElseThree) {
    struct Case {
        Json args;
        std::int32_t amount;
    };
    // Integers keep their low 32 bits: 4294967298 is 2^32 + 2 and becomes 2, and the largest
    // signed 64-bit number has those bits all set and becomes -1. A fraction or a string is not
    // converted but replaced by the default 3.
    const std::vector<Case> cases = {
        {Json::object(), 3},
        {{{"amount", 0}}, 0},
        {{{"amount", -7}}, -7},
        {{{"amount", 70}}, 70},
        {{{"amount", 2.5}}, 3},
        {{{"amount", "5"}}, 3},
        {{{"amount", 4294967298LL}}, 2},
        {{{"amount", 9223372036854775807LL}}, -1},
        {{{"amount", 18446744073709551615ULL}}, 3},  // beyond 64 signed bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        EXPECT_EQ(scroll_amount(c.args), c.amount);
    }
}

}  // namespace
}  // namespace computer::mac
