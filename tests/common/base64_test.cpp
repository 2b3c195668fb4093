#include "common/base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string encode(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return common::base64_encode(bytes);
}

// Base64 the slow way, as its definition reads: the bits of the bytes in order, six at a time
// (the last group filled with zero bits), then "=" up to a multiple of four letters.
std::string reference_encode(const std::string& bytes) {
    constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<bool> bits;
    for (unsigned char byte : bytes)
        for (int bit = 7; bit >= 0; --bit) bits.push_back((byte >> bit) & 1);
    while (bits.size() % 6 != 0) bits.push_back(false);
    std::string out;
    for (std::size_t i = 0; i < bits.size(); i += 6) {
        int value = 0;
        for (std::size_t j = i; j < i + 6; ++j) value = value * 2 + bits[j];
        out += kLetters[static_cast<std::size_t>(value)];
    }
    while (out.size() % 4 != 0) out += '=';
    return out;
}

std::string random_bytes(std::size_t size, std::mt19937& random) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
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

// The encoder takes its input in blocks of several groups, with the last bytes apart: every
// length up to a few blocks, so that each way of ending (whole blocks, whole groups, one or two
// bytes left over) meets each block boundary.
TEST(Base64, EveryLengthUpTo64MatchesTheDefinition) {
    std::mt19937 random(64);
    for (std::size_t length = 0; length <= 64; ++length) {
        SCOPED_TRACE(length);
        for (const std::string& bytes : {random_bytes(length, random), std::string(length, '\xFF'),
                                         std::string(length, '\0')}) {
            const std::string expected = reference_encode(bytes);
            EXPECT_EQ(encode(bytes), expected);
            EXPECT_EQ(common::base64_encode(std::string_view(bytes)), expected);
            EXPECT_EQ(common::base64_decode(expected), bytes);
        }
    }
}

// Each byte value in each of the three places of a group, and in a padded last group.
TEST(Base64, EveryByteValueInEveryPlaceOfAGroup) {
    std::string ascending;
    for (int value = 0; value < 256; ++value) ascending += static_cast<char>(value);
    for (std::size_t shift = 0; shift < 3; ++shift) {
        const std::string bytes = std::string(shift, 'x') + ascending;
        SCOPED_TRACE(shift);
        EXPECT_EQ(encode(bytes), reference_encode(bytes));
    }
    for (int value = 0; value < 256; ++value) {
        for (std::size_t length = 1; length <= 3; ++length) {
            const std::string bytes(length, static_cast<char>(value));
            ASSERT_EQ(encode(bytes), reference_encode(bytes)) << value << " x" << length;
        }
    }
}

// A screenshot's size, one byte past whole groups.
TEST(Base64, LongInputMatchesTheDefinition) {
    std::mt19937 random(90);
    const std::string bytes = random_bytes(90 * 1024 + 1, random);
    const std::string out = encode(bytes);
    EXPECT_EQ(out, reference_encode(bytes));
    EXPECT_EQ(common::base64_decode(out), bytes);
}

TEST(Base64, LongInputHasNoLineBreaks) {
    const std::string out = encode(std::string(3000, 'x'));
    EXPECT_EQ(out.size(), 4000u);
    EXPECT_EQ(out.find('\n'), std::string::npos);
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

}  // namespace
