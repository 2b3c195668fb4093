#include "common/base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string encode(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return common::base64_encode(bytes);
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
        EXPECT_EQ(common::base64_encode(std::string_view(c.in)), c.out);
        EXPECT_EQ(common::base64_decode(c.out), c.in);
    }
}

TEST(Base64, DecodingRefusesWhatIsNotPaddedStandardBase64) {
    const char* const refused[] = {
        "Zg",        // unpadded
        "Zg=",       // short of a whole group
        "Zg==Zg==",  // padding before the end
        "Z===",      // three padding characters
        "Zm9\n",     // a line break
        "Zm-_",      // the URL-safe alphabet
        "Zm 9",      // a space
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(common::base64_decode(text).has_value());
    }
}

TEST(Base64, LongInputHasNoLineBreaks) {
    const std::string out = encode(std::string(3000, 'x'));
    EXPECT_EQ(out.size(), 4000u);
    EXPECT_EQ(out.find('\n'), std::string::npos);
}

}  // namespace
