/*
 * Checks debug_quoted against a table of reference rows and against a byte that is not UTF-8.
 */
#include "common/debug_text.h"

#include <gtest/gtest.h>

#include "support/text_vectors.h"

namespace {

TEST(DebugQuoted, MatchesReferenceVectors) {
    const auto rows = test_support::load_text_vectors("debug.tsv");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        SCOPED_TRACE("line " + std::to_string(row.line) + ": " + row.input);
        EXPECT_EQ(common::debug_quoted(row.input), row.expected);
    }
}

TEST(DebugQuoted, BytesThatAreNotUtf8ReadAsReplacementCharacters) {
    // The literals are split because a hex escape takes in every hex digit after it, and b is one.
    EXPECT_EQ(common::debug_quoted("a\xFF"
                                   "b"),
              "\"a\xEF\xBF\xBD"
              "b\"");
}

}  // namespace
