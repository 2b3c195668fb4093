/*
 * Checks the UTF-8 helpers: trimming and lossy decoding against reference tables, and the search
 * for the first bad byte against hand-made strings. Rows of the lossy table hold their input as
 * hex, which from_hex turns into raw bytes first.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

#include "support/text_vectors.h"

namespace {

using test_support::load_text_vectors;

std::string from_hex(const std::string& hex) {
    std::string bytes;
    // Two digits make one byte, so "C3A9" gives C3 and A9; a last digit without a partner is
    // dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

TEST(Utf8, TrimMatchesTheReferenceTable) {
    auto rows = load_text_vectors("trim.tsv");
    // A table that loads empty or cut short would otherwise pass with little or nothing compared.
    ASSERT_GT(rows.size(), 50u);
    for (const auto& row : rows) {
        SCOPED_TRACE("trim.tsv line " + std::to_string(row.line));
        EXPECT_EQ(std::string(common::trim(row.input)), row.expected);
    }
}

TEST(Utf8, LossyDecodingMatchesTheReferenceTable) {
    auto rows = load_text_vectors("lossy.tsv");
    ASSERT_GT(rows.size(), 50u);
    for (const auto& row : rows) {
        SCOPED_TRACE("lossy.tsv line " + std::to_string(row.line) + ": " + row.input);
        std::string bytes = from_hex(row.input);
        std::string decoded = common::decode_lossy(bytes);
        EXPECT_EQ(decoded, row.expected);
        EXPECT_TRUE(common::is_valid_utf8(decoded));
        // Decoding must leave valid bytes as they are and must change invalid ones, so both sides
        // have to agree.
        EXPECT_EQ(common::is_valid_utf8(bytes), decoded == bytes);
    }
}

TEST(Utf8, FindsTheFirstInvalidByte) {
    struct Case {
        std::string bytes;
        std::size_t offset;
    };
    // A fully valid string answers its own length: eight letters plus C3 A9 give 10. Otherwise the
    // offset is where the bad sequence starts, as 2 after "ok".
    const Case cases[] = {
        {"plain ascii text, long enough to skip words", 43},
        {"abcdefgh\xC3\xA9", 10},
        {"abcdefghij\xFF", 10},
        {"\xED\xA0\x80", 0},        // a surrogate
        {"ok\xF4\x90\x80\x80", 2},  // beyond U+10FFFF
        {"\xC0\xAF", 0},            // overlong
        {"\xE6\x97", 0},            // cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(common::first_invalid_utf8(c.bytes), c.offset);
    }
}

}  // namespace
