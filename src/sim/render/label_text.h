// What a one-line label of the helper's panels shows of its text, in the desktop's font.
//
// The desktop's font advances every glyph 6 points, at any font size and backing scale (it
// draws each dot as a whole number of pixels, one point at scales 1 and 2). A label shows
// its whole text when the glyphs fit its width; otherwise a tail-truncating label (line
// break mode 4) shows the glyphs that fit before an ellipsis (U+2026, drawn as "..."), and
// any other mode clips the text at the last glyph that fits. The person's screenshot draws
// exactly this text, and the `panels` verb reports it.
#pragma once

#include <string>
#include <string_view>

namespace sim::render {

inline constexpr int kTruncateTail = 4;

// Width in points of `utf8` in the desktop's font at its nominal size.
double label_text_width(std::string_view utf8);

std::string label_shown_text(std::string_view utf8, double width, int line_break_mode);

}  // namespace sim::render
