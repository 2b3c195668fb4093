#include "computer/mac/tree_text_multi_line.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/utf8.h"
#include "computer/mac/tree_text_utf8_ends.h"

namespace computer::mac {

namespace {

constexpr std::string_view kCut = " \xE2\x80\xA6 ";  // space, U+2026, space
constexpr std::size_t kLimit = 400;
constexpr std::size_t kHead = 120;
constexpr std::size_t kTail = 260;

// Length of the UTF-8 sequence a lead byte starts. REQUIRES: valid UTF-8.
std::size_t sequence_length(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    if (b < 0x80) return 1;
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    return 4;
}

// Start of the scalar that ends at `end`. REQUIRES: valid UTF-8 before `end`, `end` > 0.
std::size_t scalar_start(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && is_continuation_byte(text[start])) --start;
    return start;
}

// ASCII white space other than the line feed, which ends a line instead.
constexpr std::array<bool, 256> kBlankByte = [] {
    std::array<bool, 256> blank{};
    blank['\t'] = blank['\v'] = blank['\f'] = blank['\r'] = blank[' '] = true;
    return blank;
}();

// ASCII that is copied as it stands: not white space, not a double quote.
constexpr std::array<bool, 256> kPlainByte = [] {
    std::array<bool, 256> plain{};
    for (std::size_t b = 0x21; b < 0x7F; ++b) plain[b] = b != '"';
    plain[0x7F] = true;
    for (std::size_t b = 0; b < 0x20; ++b) plain[b] = !kBlankByte[b] && b != '\n';
    return plain;
}();

// Whether the multi-byte scalar at `offset` is Unicode white space.
bool is_white_space_above_ascii(std::string_view text, std::size_t offset) {
    // Only these lead bytes start such white space (U+0085 ... U+3000).
    const auto b = static_cast<unsigned char>(text[offset]);
    if (b != 0xC2 && b != 0xE1 && b != 0xE2 && b != 0xE3) return false;
    return common::is_unicode_whitespace(common::next_scalar(text, offset));
}

// Byte offset just past the first `count` characters of `text` (all of it when shorter).
std::size_t offset_after(std::string_view text, std::size_t count) {
    std::size_t offset = 0;
    for (; count > 0 && offset < text.size(); --count) {
        ++offset;
        while (offset < text.size() && is_continuation_byte(text[offset])) ++offset;
    }
    return offset;
}

// Appends white space that a character follows on its line, carriage returns dropped, up
// to `most` characters of it; returns the characters appended.
std::size_t append_white_space(std::string& out, std::string_view white, std::size_t most) {
    std::size_t count = 0;
    for (char c : white) {
        if (c == '\r') continue;
        if (!is_continuation_byte(c)) {
            if (count == most) break;
            ++count;
        }
        out.push_back(c);
    }
    return count;
}

// Appends the collapsed, escaped lines of the text from its start until more than `limit`
// characters are written or the text ends. Returns the characters written, or nullopt
// when the text is not UTF-8.
std::optional<std::size_t> append_from_start(std::string& out, Utf8Ends& ends, std::size_t limit) {
    const std::string_view text = ends.text();
    std::size_t written = 0;
    bool any_kept = false;
    bool blank_since = false;                        // a blank line came after the last kept line
    for (std::size_t i = 0; i < text.size(); ++i) {  // one line per round; ++i skips its LF
        // White space not yet written: it shows only once a character follows on its line.
        std::size_t white_from = i;
        bool kept = false;
        while (i < text.size()) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (kBlankByte[b]) {
                ++i;
                continue;
            }
            if (b == '\n') break;
            if (!ends.check_from_front(i)) return std::nullopt;
            const std::size_t length = sequence_length(text[i]);
            if (b >= 0x80 && is_white_space_above_ascii(text, i)) {
                i += length;
                continue;
            }
            if (!kept && any_kept) {
                out.append(blank_since ? "\\n\\n" : "\\n");
                written += blank_since ? 4 : 2;
                if (written > limit) return written;
            }
            kept = true;
            written += append_white_space(out, text.substr(white_from, i - white_from),
                                          limit + 1 - written);
            if (written > limit) return written;
            if (b == '"') {
                out.append("\\\"");
                written += 2;
                ++i;
            } else if (b >= 0x80) {
                out.append(text.data() + i, length);
                ++written;
                i += length;
            } else {
                // A run of plain ASCII, one character per byte, is copied at once.
                const std::size_t run_end = std::min(text.size(), i + (limit + 1 - written));
                std::size_t end = i + 1;
                while (end < run_end && kPlainByte[static_cast<unsigned char>(text[end])]) ++end;
                out.append(text.data() + i, end - i);
                written += end - i;
                i = end;
            }
            white_from = i;
            if (written > limit) return written;
        }
        if (kept) {
            any_kept = true;
            blank_since = false;
        } else {
            blank_since = any_kept;
        }
    }
    return written;
}

// The end of the sanitised text, at least `wanted` characters of it (given it has that
// many), read line by line from the end of the text and built reversed.
struct Tail {
    std::string text;
    std::size_t characters = 0;
};

std::optional<Tail> tail_from_end(Utf8Ends& ends, std::size_t wanted) {
    const std::string_view text = ends.text();
    std::string reversed;
    std::size_t written = 0;
    bool later_kept = false;   // a kept line after this point is written
    bool blank_since = false;  // a blank line lies between this point and that line
    std::size_t at = text.size();
    while (written < wanted) {
        // `at` ends a line: step back over its trailing white space.
        while (at > 0) {
            const auto b = static_cast<unsigned char>(text[at - 1]);
            if (kBlankByte[b]) {
                --at;
                continue;
            }
            if (b == '\n') break;
            if (!ends.check_from_back(at)) return std::nullopt;
            const std::size_t start = scalar_start(text, at);
            if (b < 0x80 || !is_white_space_above_ascii(text, start)) break;
            at = start;
        }
        if (at > 0 && text[at - 1] != '\n') {
            if (later_kept) {
                reversed.append(blank_since ? "n\\n\\" : "n\\");
                written += blank_since ? 4 : 2;
            }
            later_kept = true;
            blank_since = false;
            while (written < wanted && at > 0 && text[at - 1] != '\n') {
                if (!ends.check_from_back(at)) return std::nullopt;
                const std::size_t start = scalar_start(text, at);
                if (text[start] == '"') {
                    reversed.append("\"\\");
                    written += 2;
                } else if (text[start] != '\r') {
                    reversed.append(std::string_view(text.data() + start, at - start).rbegin(),
                                    std::string_view(text.data() + start, at - start).rend());
                    ++written;
                }
                at = start;
            }
        } else {
            blank_since = later_kept;
        }
        if (at == 0 || written >= wanted) break;
        --at;  // onto the line feed that ends the line before
    }
    std::reverse(reversed.begin(), reversed.end());
    return Tail{std::move(reversed), written};
}

// The sanitised text appended to `out`; false (with `out` as it was) when the text turns
// out not to be UTF-8.
bool append_checked(std::string& out, std::string_view text, bool known_valid) {
    Utf8Ends ends(text, known_valid);
    const std::size_t start = out.size();
    const std::optional<std::size_t> written = append_from_start(out, ends, kLimit);
    if (written && *written <= kLimit) return true;
    const std::optional<Tail> tail = written ? tail_from_end(ends, kTail) : std::nullopt;
    if (!tail) {
        out.resize(start);
        return false;
    }
    out.resize(start + offset_after(std::string_view(out).substr(start), kHead));
    out.append(kCut);
    const std::size_t surplus = tail->characters > kTail ? tail->characters - kTail : 0;
    out.append(tail->text, offset_after(tail->text, surplus));
    return true;
}

}  // namespace

void append_multi_line_text(std::string& out, std::string_view text) {
    if (append_checked(out, text, false)) return;
    const std::string repaired = common::decode_lossy(text);
    append_checked(out, repaired, true);
}

}  // namespace computer::mac
