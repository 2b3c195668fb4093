// The tree text's sanitisers as a plain, step-by-step rendering of their rules: every step
// done on the whole text, nothing skipped. The sanitiser tests and the fuzz targets hold
// the production code to these.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"

namespace computer::mac::plain_rules {

// Works left to right and never rescans what it has written, so "\r\r\n" with "\r\n" turned into
// "\n" gives "\r\n". `from` must not be empty: the search would match without moving on and the
// loop would not end.
inline std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(from, start)) != std::string_view::npos;
         start = at + from.size()) {
        out.append(text.substr(start, at - start)).append(to);
    }
    return out.append(text.substr(start));
}

inline std::string repaired(std::string_view raw) {
    return common::is_valid_utf8(raw) ? std::string(raw) : common::decode_lossy(raw);
}

// next_scalar moves `at` past one scalar, which is what ends the loop. "éa" gives two strings, of
// two bytes and one.
inline std::vector<std::string> scalars_of(std::string_view text) {
    std::vector<std::string> scalars;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        common::next_scalar(text, at);
        scalars.emplace_back(text.substr(start, at - start));
    }
    return scalars;
}

// Joins the half-open range from `from` up to but not including `to`; `to` must not exceed the
// size.
inline std::string joined(const std::vector<std::string>& scalars, std::size_t from,
                          std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out += scalars[i];
    return out;
}

// Drops whole scalars from the end only, so multi-byte white space goes in one piece and the
// indent stays.
inline std::string without_trailing_white_space(std::string_view line) {
    std::vector<std::string> scalars = scalars_of(line);
    while (!scalars.empty()) {
        std::size_t at = 0;
        if (!common::is_unicode_whitespace(common::next_scalar(scalars.back(), at))) break;
        scalars.pop_back();
    }
    return joined(scalars, 0, scalars.size());
}

inline std::string plain_multi_line_text(std::string_view raw) {
    const std::string text = replace_all(replace_all(repaired(raw), "\r\n", "\n"), "\r", "");
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // On the last line `end` is npos and substr clamps the length to what is left. An empty
        // text still gives one empty line.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string joined_lines;
    bool any_kept = false, blank_between = false;
    for (const std::string& line : lines) {
        if (common::trim(line).empty()) {
            // Blank lines before the first kept line leave this false, and those after the last
            // are never written out, so "\n\na\n\n\nb\n" becomes "a\n\nb".
            blank_between = any_kept;
            continue;
        }
        if (any_kept) joined_lines += blank_between ? "\n\n" : "\n";
        joined_lines += without_trailing_white_space(line);
        any_kept = true;
        blank_between = false;
    }
    // Escaping comes before counting, so a line break or a quote counts as two towards the 400.
    const std::vector<std::string> escaped =
        scalars_of(replace_all(replace_all(joined_lines, "\n", "\\n"), "\"", "\\\""));
    if (escaped.size() <= 400) return joined(escaped, 0, escaped.size());
    // Above 400 the tail starts at 141 or later, so it can neither underflow nor overlap the head.
    return joined(escaped, 0, 120) + " \u2026 " +
           joined(escaped, escaped.size() - 260, escaped.size());
}

inline std::string plain_one_line_text(std::string_view raw) {
    // Line feeds are written out before trimming, so one at the end survives as visible text.
    const std::string text =
        std::string(common::trim(replace_all(replace_all(repaired(raw), "\n", "\\n"), "\r", "")));
    const std::vector<std::string> scalars = scalars_of(text);
    // Here the cut comes before the quotes are escaped, so the result may be longer than 200.
    const std::size_t kept = std::min<std::size_t>(scalars.size(), 200);
    std::string out = replace_all(joined(scalars, 0, kept), "\"", "\\\"");
    if (scalars.size() > 200) out += "\u2026";
    return out;
}

}  // namespace computer::mac::plain_rules
