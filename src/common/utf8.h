// UTF-8 helpers shared by the wire, the tree text and every message that quotes outside
// text: validation, decoding with replacement, Unicode white-space trimming and scalar
// iteration. Pure functions; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Offset of the first byte that does not start a well-formed UTF-8 sequence, or
// `bytes.size()` when all of it is valid.
std::size_t first_invalid_utf8(std::string_view bytes);
inline bool is_valid_utf8(std::string_view bytes) {
    return first_invalid_utf8(bytes) == bytes.size();
}

// Decodes bytes as UTF-8, replacing each maximal invalid subpart with U+FFFD.
std::string decode_lossy(std::string_view bytes);

// Unicode White_Space: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_unicode_whitespace(std::uint32_t scalar);

// `text` without Unicode white space at either end. REQUIRES: valid UTF-8.
std::string_view trim(std::string_view text);

// Decodes the scalar starting at `offset` and advances `offset` past it.
// REQUIRES: valid UTF-8 and `offset < text.size()`.
std::uint32_t next_scalar(std::string_view text, std::size_t& offset);

// Number of Unicode scalar values. REQUIRES: valid UTF-8.
std::size_t scalar_count(std::string_view text);

void append_utf8(std::string& out, std::uint32_t scalar);

}  // namespace common
