/*
 * Parses the input column of each row in a vector file with strtod and compares the rounded text
 * with the expected column; a file without rows fails instead of passing with nothing checked.
 */
#include "computer/mac/state_point_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/text_vectors.h"

namespace {

TEST(RoundedCoordinateText, MatchesReferenceVectors) {
    const auto rows = test_support::load_text_vectors("round0.tsv");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        SCOPED_TRACE("line " + std::to_string(row.line) + ": " + row.input);
        char* end = nullptr;
        const double value = std::strtod(row.input.c_str(), &end);
        ASSERT_EQ(*end, '\0') << "unreadable input";
        EXPECT_EQ(computer::mac::rounded_coordinate_text(value), row.expected);
    }
}

}  // namespace
