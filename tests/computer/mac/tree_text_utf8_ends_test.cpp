#include "computer/mac/tree_text_utf8_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace computer::mac {
namespace {

// Characters of every length, so chunk edges fall inside sequences somewhere.
std::string mixed_text(std::size_t bytes) {
    const std::string pieces[] = {"a", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", " "};
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i) text += pieces[(i * 7 + i / 5) % 5];
    return text;
}

std::vector<std::size_t> scalar_starts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_continuation_byte(text[i])) starts.push_back(i);
    }
    return starts;
}

TEST(Utf8Ends, ValidTextPassesEveryCheckFromEitherEnd) {
    const std::string text = mixed_text(20000);
    const std::vector<std::size_t> starts = scalar_starts(text);
    Utf8Ends front(text);
    for (std::size_t start : starts) ASSERT_TRUE(front.check_from_front(start)) << start;
    Utf8Ends back(text);
    ASSERT_TRUE(back.check_from_back(text.size()));
    for (std::size_t i = starts.size(); i-- > 1;) ASSERT_TRUE(back.check_from_back(starts[i]));
    // Both ends read towards each other until they meet.
    Utf8Ends both(text);
    for (std::size_t i = 0, j = starts.size(); i < j; ++i, --j) {
        ASSERT_TRUE(both.check_from_front(starts[i]));
        ASSERT_TRUE(both.check_from_back(j == starts.size() ? text.size() : starts[j]));
    }
}

TEST(Utf8Ends, BrokenBytesFailOnlyOnceAReaderGetsNearThem) {
    const std::string broken[] = {"\x80", "\xFF", "\xE6\x97", "\xED\xA0\x80", "\xF0\x9F\x98"};
    for (const std::string& bad : broken) {
        for (std::size_t at : {0, 1, 2047, 2048, 2049, 50000, 99998}) {
            SCOPED_TRACE(testing::Message() << "bytes at " << at);
            std::string text = mixed_text(100000);
            // Placed where a character starts, so only the broken bytes are wrong.
            while (at > 0 && is_continuation_byte(text[at])) --at;
            text.insert(at, bad);

            Utf8Ends front(text);
            bool passed = true;
            for (std::size_t i = 0; i < text.size() && passed; ++i) {
                if (i == 0 || !is_continuation_byte(text[i])) passed = front.check_from_front(i);
            }
            EXPECT_FALSE(passed) << "read from the front";

            Utf8Ends back(text);
            passed = true;
            for (std::size_t end = text.size(); end > 0 && passed; --end) {
                if (end == text.size() || !is_continuation_byte(text[end])) {
                    passed = back.check_from_back(end);
                }
            }
            EXPECT_FALSE(passed) << "read from the back";

            // The middle of a long text is never checked by reading its ends.
            if (at == 50000) {
                Utf8Ends ends(text);
                EXPECT_TRUE(ends.check_from_front(0));
                EXPECT_TRUE(ends.check_from_back(text.size()));
            }
        }
    }
}

TEST(Utf8Ends, KnownValidTextIsNotCheckedAgain) {
    const std::string text = "x\xFF";  // the caller vouches for it, as for a repaired copy
    Utf8Ends ends(text, true);
    EXPECT_TRUE(ends.check_from_front(1));
    EXPECT_TRUE(ends.check_from_back(2));
}

}  // namespace
}  // namespace computer::mac
