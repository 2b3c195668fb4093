/*
 * Fits a label's text to its width by counting glyphs, which works because each has the same
 * advance. Text that fits comes back whole; otherwise it is cut between scalars, with room kept
 * for an ellipsis when the tail is truncated.
 */
#include "sim/render/label_text.h"

#include <cmath>

#include "common/utf8.h"
#include "sim/render/font.h"

namespace sim::render {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

long glyph_count(std::string_view utf8) {
    return static_cast<long>(glyphs_for(utf8).size());
}

// The longest start of `text` whose glyphs number at most `room`, cut between scalars.
std::string leading_glyphs(const std::string& text, long room) {
    std::string out;
    long used = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t start = offset;
        common::next_scalar(text, offset);
        const long count = glyph_count(std::string_view(text).substr(start, offset - start));
        if (used + count > room) break;
        used += count;
        out.append(text, start, offset - start);
    }
    return out;
}

}  // namespace

double label_text_width(std::string_view utf8) {
    return static_cast<double>(glyph_count(utf8) * kGlyphAdvance);
}

std::string label_shown_text(std::string_view utf8, double width, int line_break_mode) {
    const std::string text =
        common::is_valid_utf8(utf8) ? std::string(utf8) : common::decode_lossy(utf8);
    if (label_text_width(text) <= width) return text;
    // At 6 points a glyph, a width of 45 holds floor(7.5) = 7 glyphs; a negative width counts as
    // 0.
    const long fitting = static_cast<long>(std::floor(std::max(width, 0.0) / kGlyphAdvance));
    if (line_break_mode != kTruncateTail) return leading_glyphs(text, fitting);
    const long room = fitting - glyph_count(kEllipsis);
    // Too narrow for even the ellipsis, so the label shows nothing.
    if (room < 0) return {};
    return leading_glyphs(text, room) + std::string(kEllipsis);
}

}  // namespace sim::render
