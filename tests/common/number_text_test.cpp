/*
 * Checks common::number_text, which turns a double into text, against recorded rows from
 * number.tsv and against hand-picked values at the edge of the 64-bit integer range.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/text_vectors.h"

namespace {

TEST(NumberText, MatchesReferenceVectors) {
    for (const auto& row : test_support::load_text_vectors("number.tsv")) {
        SCOPED_TRACE("line " + std::to_string(row.line) + ": " + row.input);
        char* end = nullptr;
        double value = std::strtod(row.input.c_str(), &end);
        // strtod leaves end at the first character it could not use, so a row such as "1x" stops
        // the test here instead of being compared as 1.
        ASSERT_EQ(*end, '\0') << "unreadable input";
        EXPECT_EQ(common::number_text(value), row.expected);
    }
}

TEST(NumberText, WholeValuesNearTheIntegerLimits) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {-9223372036854775808.0, "-9223372036854775808"},  // exactly -2^63 fits
        {9223372036854774784.0, "9223372036854774784"},    // largest double below 2^63
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {-0.001, "-0.001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(common::number_text(c.value), c.text);
    }
}

}  // namespace
