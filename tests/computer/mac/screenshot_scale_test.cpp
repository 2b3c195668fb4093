/*
 * Checks the picture's scale, its width divided by the window's, and the rounding to three
 * decimals, against a table of reference rows and a few fixed values.
 */
#include "computer/mac/screenshot_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/json.h"
#include "support/text_vectors.h"

namespace {

using computer::mac::rounded_scale;
using computer::mac::screenshot_scale;

TEST(ScreenshotScale, WrittenFormMatchesReferenceVectors) {
    const auto rows = test_support::load_text_vectors("scale.tsv");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        SCOPED_TRACE("line " + std::to_string(row.line) + ": " + row.input);
        // An input row is the picture width and the frame width, separated by a comma.
        const auto comma = row.input.find(',');
        ASSERT_NE(comma, std::string::npos);
        const double width = std::strtod(row.input.substr(0, comma).c_str(), nullptr);
        const double frame_width = std::strtod(row.input.substr(comma + 1).c_str(), nullptr);
        std::string written;
        // Comparing the written text also pins down how the number is formatted in JSON.
        common::write_json_double(written, rounded_scale(screenshot_scale(width, frame_width)));
        EXPECT_EQ(written, row.expected);
    }
}

TEST(ScreenshotScale, StoredScaleStaysUnrounded) {
    EXPECT_DOUBLE_EQ(screenshot_scale(2, 3), 2.0 / 3.0);
    // Rounding is a separate step: 2/3 stays exact until rounded_scale turns it into 0.667.
    EXPECT_EQ(rounded_scale(screenshot_scale(2, 3)), 0.667);
    EXPECT_EQ(screenshot_scale(1600, 1000), 1.6);
}

}  // namespace
