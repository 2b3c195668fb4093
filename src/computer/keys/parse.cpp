/*
 * Parses key text in stages: parse makes the text valid UTF-8, splits it at white space and hands
 * each piece to parse_combo, which splits it at "+", combines the modifier masks and looks up the
 * last part as the key. The first error ends the whole parse, so the caller gets every combination
 * or none. The pieces are views into the caller's text or its repaired copy and must not outlive
 * it.
 */
#include "computer/keys/parse.h"

#include <fmt/format.h>

#include <string>

#include "common/utf8.h"
#include "computer/keys/key_table.h"

namespace computer::keys {

namespace {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The pieces of `text` between runs of Unicode white space.
std::vector<std::string_view> split_on_white_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t offset = 0;
    std::size_t piece_start = 0;
    bool in_piece = false;
    while (offset < text.size()) {
        // next_scalar moves offset past the character, so its start is kept first: that is where a
        // piece begins or ends.
        const std::size_t at = offset;
        const bool space = common::is_unicode_whitespace(common::next_scalar(text, offset));
        if (space && in_piece) pieces.push_back(text.substr(piece_start, at - piece_start));
        if (!space && !in_piece) piece_start = at;
        in_piece = !space;
    }
    if (in_piece) pieces.push_back(text.substr(piece_start));
    return pieces;
}

// Every part between "+" signs, empty ones included.
std::vector<std::string_view> split_on_plus(std::string_view combo) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t plus = combo.find('+', start);
        if (plus == std::string_view::npos) {
            parts.push_back(combo.substr(start));
            return parts;
        }
        parts.push_back(combo.substr(start, plus - start));
        start = plus + 1;
    }
}

common::Result<Combo> parse_combo(std::string_view combo) {
    const auto parts = split_on_plus(combo);
    const std::string_view key = parts.back();
    // A trailing "+" leaves an empty last part, so "cmd+" and "cmd++" both end here, and the plus
    // sign itself cannot be written as a key.
    if (key.empty()) return common::fail(fmt::format("missing key in `{}`", combo));

    Combo out;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto mask = modifier_mask(ascii_lower(parts[i]));
        if (!mask) {
            return common::fail(fmt::format(
                "unknown modifier `{}` in `{}` (cmd, shift, ctrl, alt, fn)", parts[i], combo));
        }
        out.flags |= *mask;
    }
    auto entry = key_entry(ascii_lower(key));
    if (!entry)
        return common::fail(fmt::format("unknown key `{}`; use computer_type for text", key));
    // This gives "left" the flag even when "fn" was not written.
    if (entry->fn) out.flags |= kFlagSecondaryFn;
    out.key_code = entry->code;
    // Taken from the key as written, yet "l" and "L" both give "L"; a capital does not add shift
    // to the flags.
    out.key_char = key_char(key);
    return out;
}

}  // namespace

std::uint32_t key_char(std::string_view key_as_written) {
    if (key_as_written.empty()) return kNoKeyChar;
    std::size_t offset = 0;
    std::uint32_t c = common::next_scalar(key_as_written, offset);
    if (offset != key_as_written.size()) return kNoKeyChar;
    if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
    return c;
}

common::Result<std::vector<Combo>> parse(std::string_view keys) {
    // The wire only carries valid UTF-8; anything else is read with replacement characters
    // so the scan below never runs past a broken sequence.
    std::string repaired;
    if (!common::is_valid_utf8(keys)) {
        repaired = common::decode_lossy(keys);
        // From here keys views repaired, which is declared outside this block so that it lives
        // until the last piece is parsed.
        keys = repaired;
    }
    const auto pieces = split_on_white_space(keys);
    if (pieces.empty()) return common::fail("`keys` is empty");
    std::vector<Combo> combos;
    combos.reserve(pieces.size());
    for (std::string_view piece : pieces) combos.push_back(TRY(parse_combo(piece)));
    return combos;
}

}  // namespace computer::keys
