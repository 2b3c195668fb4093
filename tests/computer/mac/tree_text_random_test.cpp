// The sanitisers against a plain, step-by-step rendering of their rules, on many random
// texts: escapes, carriage returns, blank runs, multi-byte white space and broken UTF-8
// placed where the cuts fall. The production code skips work it can prove cannot show;
// this plain version does every step on the whole text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"
#include "computer/mac/tree_text.h"
#include "computer/mac/tree_text_plain.h"

namespace computer::mac {
namespace {

using plain_rules::plain_multi_line_text;
using plain_rules::plain_one_line_text;

// The sanitisers read from a buffer holding exactly the text, with no terminator after it,
// so the address checker catches any read past either end.
template <typename Sanitiser>
std::string from_exact_buffer(Sanitiser sanitise, const std::string& text) {
    const std::unique_ptr<char[]> buffer(new char[std::max<std::size_t>(text.size(), 1)]);
    std::copy(text.begin(), text.end(), buffer.get());
    return sanitise(std::string_view(buffer.get(), text.size()));
}

void expect_plain_results(const std::string& text) {
    EXPECT_EQ(from_exact_buffer(multi_line_text, text), plain_multi_line_text(text));
    EXPECT_EQ(from_exact_buffer(one_line_text, text), plain_one_line_text(text));
}

// Pieces a random text is made of, weighted towards what the rules treat specially: the
// white space beyond ASCII is NBSP, NEL, ogham space, thin space, LS and the ideographic
// space, none of them a break; U+1E00 shares the ogham space's lead byte.
const std::vector<std::string> kValidPieces = {
    "a",
    "b",
    "word",
    "xyz",
    " ",
    "  ",
    "\t",
    "\n",
    "\n\n",
    "\r\n",
    "\r",
    "\r\r\n",
    "\"",
    "\"\"",
    "\\",
    "\xC3\xA9",
    "\xE6\x97\xA5",
    "\xF0\x9F\x98\x80",
    "\xC2\xA0",
    "\xC2\x85",
    "\xE1\x9A\x80",
    "\xE2\x80\x89",
    "\xE2\x80\xA8",
    "\xE3\x80\x80",
    "\xE1\xB8\x80",
    "\x0B",
};
const std::vector<std::string> kBrokenPieces = {
    "\x80",         "\xFF",     "\xC3",         "\xE2\x80",
    "\xF0\x9F\x98", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
};

// `valid`: only pieces that are UTF-8.
std::string random_text(std::mt19937& random, std::size_t piece_count, bool valid = false) {
    std::vector<std::string> all = kValidPieces;
    if (!valid) all.insert(all.end(), kBrokenPieces.begin(), kBrokenPieces.end());
    std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
    // Each text leans on a few pieces, so some come out mostly blank or mostly quotes.
    std::uniform_int_distribution<int> lean(0, 3);
    const std::size_t favourite = pick(random);
    std::string text;
    for (std::size_t i = 0; i < piece_count; ++i) {
        text += all[lean(random) == 0 ? favourite : pick(random)];
    }
    return text;
}

// A random stretch at each end, so the cuts fall inside them, around a long middle that
// only its size can show: plain, random, or random with broken UTF-8. Each part is broken
// or not on its own, so a text may be UTF-8 everywhere except where nothing is read.
std::string text_with_busy_ends(std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> end_length(0, 140), middle_length(0, 3000);
    std::bernoulli_distribution coin;
    const std::size_t middle = middle_length(random);
    const std::string centre =
        coin(random) ? std::string(middle, 'm') : random_text(random, middle, coin(random));
    const std::string head = random_text(random, end_length(random), coin(random));
    return head + centre + random_text(random, end_length(random), coin(random));
}

TEST(SanitiserEquivalence, RandomTextsGiveThePlainRulesResult) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> short_count(0, 40), long_count(100, 700);
    for (int round = 0; round < 6000; ++round) {
        const int kind = round % 3;
        const std::string text = kind == 0   ? random_text(random, short_count(random))
                                 : kind == 1 ? random_text(random, long_count(random))
                                             : text_with_busy_ends(random);
        SCOPED_TRACE(testing::Message() << "round " << round);
        expect_plain_results(text);
        if (HasFailure()) FAIL() << text;  // one failing text is enough to read
    }
}

// Texts whose sanitised length sits right at the limits, with one special piece moved
// across every position near the head and tail cuts.
TEST(SanitiserEquivalence, SpecialPiecesAtEveryCutPosition) {
    const std::vector<std::string> specials = {
        "\"",
        "\n",
        "\r\n",
        "\n\n\n",
        " \n",
        "\xC3\xA9",
        "\xF0\x9F\x98\x80",
        "\xE2\x80\xA8\n",
        "\xC2\xA0",
        "\xFF",
        "\xE2\x80",
        "\t \r\n  \n",
    };
    for (const std::string& special : specials) {
        for (std::size_t total : {198, 199, 200, 201, 202, 399, 400, 401, 402, 520}) {
            // Every position within a few characters of a cut, a sample of the others.
            const auto near_a_cut = [total](std::size_t at) {
                for (std::size_t cut : {std::size_t{0}, std::size_t{120}, std::size_t{200},
                                        total - 260, total - 200, total}) {
                    if (at + 6 >= cut && at <= cut + 6) return true;
                }
                return false;
            };
            for (std::size_t at = 0; at < total; at += near_a_cut(at) ? 1 : 13) {
                const std::string text =
                    std::string(at, 'a') + special + std::string(total - at, 'b');
                SCOPED_TRACE(testing::Message() << "total " << total << ", at " << at);
                expect_plain_results(text);
                if (HasFailure()) FAIL() << text;
            }
        }
    }
}

// Long white space carries the reading far from both ends, where broken bytes then decide
// what is trimmed, kept or cut.
TEST(SanitiserEquivalence, BrokenBytesBeyondLongWhiteSpace) {
    const std::string spaces(5000, ' ');
    const std::string blank_lines = [] {
        std::string lines;
        for (int i = 0; i < 1000; ++i) lines += " \t\r\n";
        return lines;
    }();
    const std::string texts[] = {
        "x" + spaces + "\xA0",
        "\xA0" + spaces + "x",
        "x" + spaces + "\xE2\x80",
        "\xF0\x9F" + spaces + "x",
        spaces + "\xC3" + spaces,
        "x" + blank_lines + "\xA0" + blank_lines,
        blank_lines + "\xFF\n" + blank_lines + "y",
        std::string(500, 'a') + blank_lines + "\xE6\x97" + blank_lines + "z",
        std::string(500, 'a') + blank_lines + "b\xE2\x80",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::Message() << "text of " << text.size() << " bytes");
        expect_plain_results(text);
    }
}

}  // namespace
}  // namespace computer::mac
