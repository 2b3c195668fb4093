// The desktop's built-in bitmap font.
//
// Every printable ASCII character has its own glyph on a 5 × 9 dot grid (seven rows above
// the baseline, two for descenders); glyphs advance 6 dots. Other characters are mapped to
// a close ASCII form where one exists (curly quotes, dashes, accented Latin letters, the
// ellipsis), to a few extra glyphs (middle dot, bullet), and otherwise to a hollow box, so
// text never silently disappears. Immutable tables; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim::render {

inline constexpr int kGlyphColumns = 5;
inline constexpr int kGlyphRows = 9;
inline constexpr int kGlyphBaselineRows = 7;  // rows above the baseline
inline constexpr int kGlyphAdvance = 6;

// One glyph: bit c of row r (c = 0 the leftmost column) is an inked dot.
struct Glyph {
    std::array<std::uint8_t, kGlyphRows> rows{};
    bool ink(int column, int row) const { return (rows[row] >> column) & 1; }
};

// The glyphs that draw `utf8` (invalid sequences count as unknown characters).
std::vector<const Glyph*> glyphs_for(std::string_view utf8);

// The hollow box drawn for characters the font has no form for.
const Glyph& box_glyph();

}  // namespace sim::render
