#include "common/debug_text.h"

#include <algorithm>

#include <fmt/format.h>

#include "common/debug_text_table.h"
#include "common/utf8.h"

namespace common {

namespace {

bool is_escaped(std::uint32_t c) {
    const CodeRange* end = kDebugEscapedRanges + kDebugEscapedRangeCount;
    // Finds the first range starting after c, so only the one before it can hold c. With ranges
    // 10-20 and 30-40, 25 lands on the second, and 25 > 20 rules out the first.
    const CodeRange* range =
        std::upper_bound(kDebugEscapedRanges, end, c,
                         [](std::uint32_t v, const CodeRange& r) { return v < r.first; });
    return range != kDebugEscapedRanges && c <= (range - 1)->last;
}

void append_escaped(std::string& out, std::uint32_t c) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\n':
            out += "\\n";
            return;
        case 0:
            out += "\\0";
            return;
        default:
            break;
    }
    if (is_escaped(c)) {
        out += fmt::format("\\u{{{:x}}}", c);
    } else {
        append_utf8(out, c);
    }
}

}  // namespace

std::string debug_quoted(std::string_view text) {
    const std::string valid = is_valid_utf8(text) ? std::string(text) : decode_lossy(text);
    std::string out = "\"";
    // The loop has no step of its own; next_scalar moves `offset` on.
    for (std::size_t offset = 0; offset < valid.size();)
        append_escaped(out, next_scalar(valid, offset));
    out += '"';
    return out;
}

}  // namespace common
