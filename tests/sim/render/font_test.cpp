#include "sim/render/font.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using sim::render::box_glyph;
using sim::render::Glyph;
using sim::render::glyphs_for;

int ink_count(const Glyph& glyph) {
    int count = 0;
    for (int row = 0; row < sim::render::kGlyphRows; ++row) {
        for (int column = 0; column < sim::render::kGlyphColumns; ++column)
            count += glyph.ink(column, row);
    }
    return count;
}

// Legibility starts with every printable character having its own, visible form.
TEST(Font, EveryPrintableAsciiCharacterHasItsOwnGlyph) {
    // Holds the row patterns met so far; insert reports false in .second when an equal pattern is
    // already there.
    std::set<std::array<std::uint8_t, sim::render::kGlyphRows>> seen;
    // Space is left out because it must be blank, which is checked after the loop.
    for (char c = '!'; c <= '~'; ++c) {
        SCOPED_TRACE(std::string(1, c));
        const auto glyphs = glyphs_for(std::string(1, c));
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_NE(glyphs[0], &box_glyph());
        EXPECT_GT(ink_count(*glyphs[0]), 0);
        EXPECT_TRUE(seen.insert(glyphs[0]->rows).second) << "same glyph as another character";
    }
    EXPECT_EQ(ink_count(*glyphs_for(" ")[0]), 0);
}

TEST(Font, DescendersReachBelowTheBaselineOnlyWhereTheyShould) {
    const auto below = [](char c) {
        const Glyph& glyph = *glyphs_for(std::string(1, c))[0];
        // Rows count from 0 at the top, so this index is the first row under the baseline; a value
        // other than 0 means ink there.
        return glyph.rows[sim::render::kGlyphBaselineRows] != 0;
    };
    for (char c : std::string("gjpqy,_")) {
        SCOPED_TRACE(std::string(1, c));
        EXPECT_TRUE(below(c));
    }
    for (char c : std::string("abcxzABXZ019.")) {
        SCOPED_TRACE(std::string(1, c));
        EXPECT_FALSE(below(c));
    }
}

TEST(Font, OtherCharactersMapToCloseFormsOrAVisibleBox) {
    struct Row {
        std::string text;
        std::string drawn_as;  // ASCII text drawing the same glyphs; empty: box
    };
    // One character may become several glyphs: the ellipsis gives three dots, and the command sign
    // gives the four of "Cmd-".
    const Row rows[] = {
        {"\u201CSave\u201D", "\"Save\""},   {"caf\u00E9", "cafe"},
        {"\u00C5ngstr\u00F6m", "Angstrom"}, {"a\u2014b", "a-b"},
        {"wait\u2026", "wait..."},          {"\u2318S", "Cmd-S"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(glyphs_for(row.text), glyphs_for(row.drawn_as));
    }
    // Chinese, emoji, control characters and broken UTF-8: one box per character.
    for (const std::string text :
         {"\u6B63\u5728", "\U0001F600\U0001F600", "\x01\x02", "\xFF\xFE"}) {
        SCOPED_TRACE(text);
        const auto glyphs = glyphs_for(text);
        // Two emoji of four bytes each give two boxes, and so do two invalid bytes: each bad byte
        // counts as a character of its own.
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_EQ(glyphs[0], &box_glyph());
        EXPECT_EQ(glyphs[1], &box_glyph());
    }
    // The overlay's middle dot and a secure field's bullets have glyphs of their own.
    EXPECT_NE(glyphs_for("\u00B7")[0], &box_glyph());
    EXPECT_NE(glyphs_for("\u2022")[0], &box_glyph());
}

}  // namespace
