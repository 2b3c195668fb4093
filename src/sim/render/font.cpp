/*
 * Turns UTF-8 text into a list of pointers to bitmap glyphs, ready to be drawn one after another.
 * The dot pictures are parsed into bit rows while compiling, so at run time the glyph table is
 * only read. Each scalar is looked up in that table first, then tried as a tab, then as a
 * plain-ASCII spelling, and ends as the hollow box if none of these fits. One character can
 * therefore yield several glyphs, and none yields nothing. The returned pointers lead into static
 * storage and stay valid for the whole run, independent of the input text.
 */
#include "sim/render/font.h"

#include <cstddef>

#include "common/utf8.h"

namespace sim::render {
namespace {

// Each glyph as its rows, top first, separated by spaces; "#" is ink. Rows left out at the
// end are blank. Rows 0..6 stand on the baseline, rows 7 and 8 are descenders; lower-case
// letters are five rows high (rows 2..6).
struct GlyphSource {
    char32_t scalar;
    const char* rows;
};

// The order of entries carries no meaning, since lookup scans from the front; if a scalar appeared
// twice, the first entry would win. Three kinds of entry must stay: the space, which tabs are
// drawn with, every character that ascii_form can return, and the box at the end. Their lookups
// are used without a null check.
constexpr GlyphSource kSources[] = {
    {U' ', ""},
    {U'!', "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.."},
    {U'"', ".#.#. .#.#. .#.#."},
    {U'#', ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#."},
    {U'$', "..#.. .#### #.#.. .###. ..#.# ####. ..#.."},
    {U'%', "##... ##..# ...#. ..#.. .#... #..## ...##"},
    {U'&', ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#"},
    {U'\'', "..#.. ..#.. .#..."},
    {U'(', "...#. ..#.. .#... .#... .#... ..#.. ...#."},
    {U')', ".#... ..#.. ...#. ...#. ...#. ..#.. .#..."},
    {U'*', "..... ..#.. #.#.# .###. #.#.# ..#.. ....."},
    {U'+', "..... ..#.. ..#.. ##### ..#.. ..#.. ....."},
    {U',', "..... ..... ..... ..... ..... .##.. ..#.. .#..."},
    {U'-', "..... ..... ..... .###. ..... ..... ....."},
    {U'.', "..... ..... ..... ..... ..... .##.. .##.."},
    {U'/', "..... ....# ...#. ..#.. .#... #.... ....."},
    {U'0', ".###. #...# #..## #.#.# ##..# #...# .###."},
    {U'1', "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###."},
    {U'2', ".###. #...# ....# ...#. ..#.. .#... #####"},
    {U'3', "##### ...#. ..#.. ...#. ....# #...# .###."},
    {U'4', "...#. ..##. .#.#. #..#. ##### ...#. ...#."},
    {U'5', "##### #.... ####. ....# ....# #...# .###."},
    {U'6', "..##. .#... #.... ####. #...# #...# .###."},
    {U'7', "##### ....# ...#. ..#.. .#... .#... .#..."},
    {U'8', ".###. #...# #...# .###. #...# #...# .###."},
    {U'9', ".###. #...# #...# .#### ....# ...#. .##.."},
    {U':', "..... .##.. .##.. ..... .##.. .##.. ....."},
    {U';', "..... .##.. .##.. ..... .##.. ..#.. .#..."},
    {U'<', "...#. ..#.. .#... #.... .#... ..#.. ...#."},
    {U'=', "..... ..... ##### ..... ##### ..... ....."},
    {U'>', ".#... ..#.. ...#. ....# ...#. ..#.. .#..."},
    {U'?', ".###. #...# ....# ...#. ..#.. ..... ..#.."},
    {U'@', ".###. #...# ....# .##.# #.#.# #.#.# .###."},
    {U'A', ".###. #...# #...# ##### #...# #...# #...#"},
    {U'B', "####. #...# #...# ####. #...# #...# ####."},
    {U'C', ".###. #...# #.... #.... #.... #...# .###."},
    {U'D', "###.. #..#. #...# #...# #...# #..#. ###.."},
    {U'E', "##### #.... #.... ####. #.... #.... #####"},
    {U'F', "##### #.... #.... ####. #.... #.... #...."},
    {U'G', ".###. #...# #.... #.### #...# #...# .####"},
    {U'H', "#...# #...# #...# ##### #...# #...# #...#"},
    {U'I', ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {U'J', "..### ...#. ...#. ...#. ...#. #..#. .##.."},
    {U'K', "#...# #..#. #.#.. ##... #.#.. #..#. #...#"},
    {U'L', "#.... #.... #.... #.... #.... #.... #####"},
    {U'M', "#...# ##.## #.#.# #.#.# #...# #...# #...#"},
    {U'N', "#...# #...# ##..# #.#.# #..## #...# #...#"},
    {U'O', ".###. #...# #...# #...# #...# #...# .###."},
    {U'P', "####. #...# #...# ####. #.... #.... #...."},
    {U'Q', ".###. #...# #...# #...# #.#.# #..#. .##.#"},
    {U'R', "####. #...# #...# ####. #.#.. #..#. #...#"},
    {U'S', ".#### #.... #.... .###. ....# ....# ####."},
    {U'T', "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {U'U', "#...# #...# #...# #...# #...# #...# .###."},
    {U'V', "#...# #...# #...# #...# #...# .#.#. ..#.."},
    {U'W', "#...# #...# #...# #.#.# #.#.# #.#.# .#.#."},
    {U'X', "#...# #...# .#.#. ..#.. .#.#. #...# #...#"},
    {U'Y', "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.."},
    {U'Z', "##### ....# ...#. ..#.. .#... #.... #####"},
    {U'[', ".###. .#... .#... .#... .#... .#... .###."},
    {U'\\', "..... #.... .#... ..#.. ...#. ....# ....."},
    {U']', ".###. ...#. ...#. ...#. ...#. ...#. .###."},
    {U'^', "..#.. .#.#. #...#"},
    {U'_', "..... ..... ..... ..... ..... ..... ..... #####"},
    {U'`', ".#... ..#.. ...#."},
    {U'a', "..... ..... .###. ....# .#### #...# .####"},
    {U'b', "#.... #.... #.##. ##..# #...# #...# ####."},
    {U'c', "..... ..... .###. #.... #.... #...# .###."},
    {U'd', "....# ....# .##.# #..## #...# #...# .####"},
    {U'e', "..... ..... .###. #...# ##### #.... .###."},
    {U'f', "..##. .#..# .#... ###.. .#... .#... .#..."},
    {U'g', "..... ..... .#### #...# #...# #...# .#### ....# .###."},
    {U'h', "#.... #.... #.##. ##..# #...# #...# #...#"},
    {U'i', "..#.. ..... .##.. ..#.. ..#.. ..#.. .###."},
    {U'j', "...#. ..... ..##. ...#. ...#. ...#. ...#. #..#. .##.."},
    {U'k', "#.... #.... #..#. #.#.. ##... #.#.. #..#."},
    {U'l', ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {U'm', "..... ..... ##.#. #.#.# #.#.# #.#.# #.#.#"},
    {U'n', "..... ..... #.##. ##..# #...# #...# #...#"},
    {U'o', "..... ..... .###. #...# #...# #...# .###."},
    {U'p', "..... ..... ####. #...# #...# #...# ####. #.... #...."},
    {U'q', "..... ..... .#### #...# #...# #...# .#### ....# ....#"},
    {U'r', "..... ..... #.##. ##..# #.... #.... #...."},
    {U's', "..... ..... .###. #.... .###. ....# ####."},
    {U't', ".#... .#... ###.. .#... .#... .#..# ..##."},
    {U'u', "..... ..... #...# #...# #...# #..## .##.#"},
    {U'v', "..... ..... #...# #...# #...# .#.#. ..#.."},
    {U'w', "..... ..... #...# #...# #.#.# #.#.# .#.#."},
    {U'x', "..... ..... #...# .#.#. ..#.. .#.#. #...#"},
    {U'y', "..... ..... #...# #...# #...# #...# .#### ....# .###."},
    {U'z', "..... ..... ##### ...#. ..#.. .#... #####"},
    {U'{', "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#."},
    {U'|', "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {U'}', ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#..."},
    {U'~', "..... ..... .#... #.#.# ...#. ..... ....."},
    // Beyond ASCII: the middle dot of the overlay's text and the bullet of secure fields.
    {U'\u00B7', "..... ..... ..... ..#.. ..... ..... ....."},
    {U'\u2022', "..... ..... .###. .###. .###. ..... ....."},
    {U'\u25A1', "##### #...# #...# #...# #...# #...# #####"},  // the fallback box
};

// Runs during compilation for the whole table, so a picture with more than nine rows fails to
// build, because it would index past Glyph::rows. Columns are not checked that way: a sixth dot in
// a row would set a bit beyond the five columns of the grid. As an example, the row "#..#." sets
// bits 0 and 3 and is stored as 9.
constexpr Glyph parse(const char* rows) {
    Glyph glyph;
    int row = 0, column = 0;
    for (const char* p = rows; *p != '\0'; ++p) {
        // A space ends a row and is never a blank dot; blank dots have to be written as a visible
        // character, or the rest of the picture would slip down a row.
        if (*p == ' ') {
            ++row;
            column = 0;
            continue;
        }
        // Column 0 goes to the lowest bit, which is the order Glyph::ink reads. Any character
        // other than "#" or a space leaves its dot blank and still advances the column.
        if (*p == '#')
            glyph.rows[row] = static_cast<std::uint8_t>(glyph.rows[row] | (1u << column));
        ++column;
    }
    return glyph;
}

constexpr std::size_t kGlyphCount = std::size(kSources);

// Keeps the parsed glyphs at the same index as their entries in kSources; find_glyph relies on
// this pairing.
struct Table {
    std::array<Glyph, kGlyphCount> glyphs{};
    constexpr Table() {
        for (std::size_t i = 0; i < kGlyphCount; ++i) glyphs[i] = parse(kSources[i].rows);
    }
};

// Being constexpr, the table is complete before any code runs, so other static initialisers may
// use it, and threads can read it without a lock.
constexpr Table kTable;

// Linear search by exact scalar; null means the font has no glyph of its own for it.
const Glyph* find_glyph(char32_t scalar) {
    for (std::size_t i = 0; i < kGlyphCount; ++i) {
        if (kSources[i].scalar == scalar) return &kTable.glyphs[i];
    }
    return nullptr;
}

// Plain-ASCII forms of common typographic and accented characters.
std::string_view ascii_form(char32_t scalar) {
    // The result is an empty view when there is no ASCII form. Each character of a returned form
    // needs its own entry in kSources.
    switch (scalar) {
        case U'\u00A0':
        case U'\u2002':
        case U'\u2003':
        case U'\u2009':
        case U'\u202F':
            return " ";
        case U'\u2018':
        case U'\u2019':
        case U'\u201A':
        case U'\u2032':
            return "'";
        case U'\u201C':
        case U'\u201D':
        case U'\u201E':
        case U'\u2033':
        case U'\u00AB':
        case U'\u00BB':
            return "\"";
        case U'\u2010':
        case U'\u2011':
        case U'\u2012':
        case U'\u2013':
        case U'\u2014':
        case U'\u2212':
            return "-";
        // Three glyphs for one character, so with an advance of 6 dots it takes up 18.
        case U'\u2026':
            return "...";
        case U'\u00D7':
            return "x";
        case U'\u2039':
            return "<";
        case U'\u203A':
            return ">";
        case U'\u00A9':
            return "(c)";
        case U'\u00AE':
            return "(R)";
        case U'\u2122':
            return "TM";
        // The sharp s and the two ligatures below need two letters, which the one-letter table
        // further down cannot give. The switch returns first, so their slots in that table are not
        // reached.
        case U'\u00DF':
            return "ss";
        case U'\u00C6':
            return "AE";
        case U'\u00E6':
            return "ae";
        // The key symbols carry a trailing hyphen so that a shortcut reads naturally: U+2318
        // followed by C becomes "Cmd-C".
        case U'\u2318':
            return "Cmd-";
        case U'\u21E7':
            return "Shift-";
        case U'\u2325':
            return "Opt-";
        case U'\u2303':
            return "Ctrl-";
        default:
            break;
    }
    // Latin-1 letters with diacritics, U+00C0 ... U+00FF, to their base letter.
    static constexpr std::string_view kLatin1 =
        "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs"
        "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
    // The table holds 64 letters, one per scalar, so the range check keeps the offset between 0
    // and 63. For example, U+00E9 gives offset 41, the tenth letter of the second row, "e".
    if (scalar >= 0xC0 && scalar <= 0xFF) return kLatin1.substr(scalar - 0xC0, 1);
    return {};
}

// Appends at least one glyph for every scalar. Control characters other than the tab, a line feed
// for instance, have neither a glyph nor a form and come out as the box.
void append_glyphs(char32_t scalar, std::vector<const Glyph*>& out) {
    if (const Glyph* glyph = find_glyph(scalar)) {
        out.push_back(glyph);
        return;
    }
    if (scalar == U'\t') {
        out.push_back(find_glyph(U' '));
        return;
    }
    if (std::string_view form = ascii_form(scalar); !form.empty()) {
        // The cast keeps a signed char from being sign-extended into a huge scalar.
        for (char c : form) out.push_back(find_glyph(static_cast<unsigned char>(c)));
        return;
    }
    out.push_back(&box_glyph());
}

}  // namespace

const Glyph& box_glyph() {
    // Dereferences without a check, so the U+25A1 entry must remain in kSources.
    return *find_glyph(U'\u25A1');
}

std::vector<const Glyph*> glyphs_for(std::string_view utf8) {
    std::vector<const Glyph*> out;
    // The byte count is only an estimate: U+2318 takes three bytes but yields four glyphs, so the
    // vector may still grow.
    out.reserve(utf8.size());
    const std::string text =
        common::is_valid_utf8(utf8) ? std::string(utf8) : common::decode_lossy(utf8);
    // The loop header has no step of its own; next_scalar moves the offset past the scalar it
    // returns.
    for (std::size_t offset = 0; offset < text.size();) {
        append_glyphs(common::next_scalar(text, offset), out);
    }
    return out;
}

}  // namespace sim::render
