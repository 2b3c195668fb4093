#include "computer/mac/tree_text_one_line.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/utf8.h"
#include "computer/mac/tree_text_utf8_ends.h"

namespace computer::mac {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
constexpr std::size_t kLimit = 200;

// Bytes that end a plain run in the one-line form: the three it rewrites and every byte
// of a multi-byte character.
constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    special['"'] = special['\n'] = special['\r'] = true;
    for (std::size_t b = 0x80; b < 256; ++b) special[b] = true;
    return special;
}();

// Length of the UTF-8 sequence a lead byte starts. REQUIRES: valid UTF-8.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// Start of the scalar that ends at `end`. REQUIRES: valid UTF-8 before `end`, `end` > 0.
std::size_t scalar_start(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && is_continuation_byte(text[start])) --start;
    return start;
}

// What trimming removes once line feeds are shown as "\n": white space other than the line
// feed. Carriage returns fall in it, which matches their being dropped.
bool trimmed_at(std::string_view text, std::size_t offset) {
    const std::uint32_t c = common::next_scalar(text, offset);
    return c != '\n' && common::is_unicode_whitespace(c);
}

// Where the text starts and ends once trimmed; nullopt when it is not UTF-8.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::optional<Span> trimmed_span(Utf8Ends& ends) {
    const std::string_view text = ends.text();
    Span span{0, text.size()};
    while (span.begin < text.size()) {
        if (!ends.check_from_front(span.begin)) return std::nullopt;
        if (!trimmed_at(text, span.begin)) break;
        span.begin += sequence_length(static_cast<unsigned char>(text[span.begin]));
    }
    while (span.end > span.begin) {
        if (!ends.check_from_back(span.end)) return std::nullopt;
        const std::size_t start = scalar_start(text, span.end);
        if (!trimmed_at(text, start)) break;
        span.end = start;
    }
    return span;
}

// The sanitised text appended to `out`; false (with `out` as it was) when the text turns
// out not to be UTF-8.
bool append_checked(std::string& out, std::string_view text, bool known_valid) {
    Utf8Ends ends(text, known_valid);
    const std::optional<Span> span = trimmed_span(ends);
    if (!span) return false;
    const std::size_t start = out.size();
    const std::size_t end = span->end;
    std::size_t budget = kLimit;  // characters of the flattened text still to take
    std::size_t i = span->begin;
    bool cut_inside_escape = false;
    while (i < end && budget > 0) {
        // A run of plain ASCII, one character per byte, is copied at once.
        const std::size_t run_start = i;
        const std::size_t run_limit = std::min(end, i + budget);
        while (i < run_limit && !kSpecial[static_cast<unsigned char>(text[i])]) ++i;
        out.append(text.data() + run_start, i - run_start);
        budget -= i - run_start;
        if (i == run_limit) break;

        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            if (!ends.check_from_front(i)) {
                out.resize(start);
                return false;
            }
            const std::size_t length = sequence_length(b);
            out.append(text.data() + i, length);
            i += length;
            --budget;
        } else if (b == '"') {
            out.append("\\\"");
            ++i;
            --budget;
        } else if (b == '\n') {
            if (budget >= 2) {
                out.append("\\n");
                budget -= 2;
            } else {
                // The limit falls between the two characters that show the line feed.
                out.push_back('\\');
                budget = 0;
                cut_inside_escape = true;
            }
            ++i;
        } else {
            ++i;  // a carriage return is dropped
        }
    }
    // `end` follows a character that is not dropped, so anything left counts.
    if (cut_inside_escape || i < end) out.append(kEllipsis);
    return true;
}

}  // namespace

void append_one_line_text(std::string& out, std::string_view text) {
    if (append_checked(out, text, false)) return;
    const std::string repaired = common::decode_lossy(text);
    append_checked(out, repaired, true);
}

}  // namespace computer::mac
