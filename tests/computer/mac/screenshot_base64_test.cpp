/*
 * Checks the base64 encoder against fixed pairs of input and output that cover the three padding
 * cases and both ends of the alphabet, then checks that long output is not wrapped.
 */
#include "computer/mac/screenshot_base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string encode(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return computer::mac::base64_encode(bytes);
}

TEST(Base64, StandardAlphabetWithPadding) {
    struct Case {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // High bytes reach the last two letters of the alphabet.
        {std::string("\xFB\xFF\xBF", 3), "+/+/"},
        {std::string("\0\0\0", 3), "AAAA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(encode(c.in), c.out);
    }
}

TEST(Base64, LongInputHasNoLineBreaks) {
    // 3000 bytes make 1000 groups of three with four characters each, so exactly 4000 characters
    // are due, with no padding.
    const std::string out = encode(std::string(3000, 'x'));
    EXPECT_EQ(out.size(), 4000u);
    EXPECT_EQ(out.find('\n'), std::string::npos);
}

}  // namespace
