/*
 * Feeds hand-built bytes to the JPEG size reader, which must return the width and height of the
 * first frame header or nullopt. The inputs put segments, fill bytes and stray bytes ahead of the
 * frame, or cut the data short. They hold headers without compressed image data, because only the
 * size is read.
 */
#include "computer/mac/screenshot_jpeg_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "support/pictures.h"

namespace {

using computer::mac::jpeg_size;
using computer::mac::JpegSize;
using test_support::append_frame;
using test_support::append_segment;
using test_support::Bytes;

// Builds a 1600 x 1000 header sequence from start marker to end marker; an app1_payload of 0
// leaves the APP1 segment out.
Bytes jpeg_with(std::uint8_t frame_marker, std::size_t app1_payload) {
    Bytes out{0xFF, 0xD8};
    append_segment(out, 0xE0, 14);
    if (app1_payload > 0) append_segment(out, 0xE1, app1_payload);
    append_segment(out, 0xC4, 30);  // Huffman table: shares the C0..CF range, not a frame
    append_frame(out, frame_marker, 1600, 1000);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

TEST(JpegSize, FindsTheFirstFrameMarker) {
    for (std::uint8_t marker : {0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC7, 0xC9, 0xCB, 0xCD, 0xCF}) {
        SCOPED_TRACE(int(marker));
        EXPECT_EQ(jpeg_size(jpeg_with(marker, 0)), (JpegSize{1600, 1000}));
    }
}

TEST(JpegSize, SkipsALargeApp1Segment) {
    EXPECT_EQ(jpeg_size(jpeg_with(0xC0, 5000)), (JpegSize{1600, 1000}));
}

TEST(JpegSize, StepsOverFillBytesAndMarkersWithoutLength) {
    // Two fill bytes precede the marker 0xFF 0xD0, and 0xFF 0x01 follows it. Neither marker
    // carries a length, so the two zero bytes after them must not be taken for one.
    Bytes out{0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xD0, 0xFF, 0x01, 0x00, 0x00};
    append_frame(out, 0xC0, 7, 9);
    EXPECT_EQ(jpeg_size(out), (JpegSize{7, 9}));
}

TEST(JpegSize, RejectsWhatIsNoJpegOrHasNoFrame) {
    const Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'};
    Bytes no_frame{0xFF, 0xD8};
    append_segment(no_frame, 0xE0, 40);
    Bytes length_past_end{0xFF, 0xD8};
    append_segment(length_past_end, 0xE1, 20);
    // Index 4 is the high byte of the length, after two markers of two bytes. 20 payload bytes
    // plus 2 for the length itself give 0x0016, which becomes 0xFF16.
    length_past_end[4] = 0xFF;  // segment length 0xFF16 jumps far past the end
    append_frame(length_past_end, 0xC0, 10, 10);
    Bytes truncated_frame{0xFF, 0xD8};
    append_segment(truncated_frame, 0xE0, 14);
    // The frame header ends inside its width.
    truncated_frame.insert(truncated_frame.end(), {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x03, 0xE8, 0x06});

    // The eleven-byte case has its height and width bytes complete and must still give nothing.
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"eleven bytes", {0xFF, 0xD8, 0xFF, 0xC0, 0, 0x11, 8, 0, 10, 0, 10}},
        {"png", png},
        {"no frame", no_frame},
        {"length past the end", length_past_end},
        {"truncated frame header", truncated_frame},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(jpeg_size(bytes), std::nullopt);
    }
}

TEST(JpegSize, EveryPrefixGivesTheTrueSizeOrNone) {
    // Each prefix is copied into a buffer of exactly its length, so under the address
    // sanitizer a read past the data fails the test.
    const Bytes whole = jpeg_with(0xC0, 300);
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes prefix(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        const auto size = jpeg_size(prefix);
        // A prefix that ends too early may give no size, but never a wrong one.
        if (size.has_value()) {
            EXPECT_EQ(*size, (JpegSize{1600, 1000}));
        }
    }
    EXPECT_TRUE(jpeg_size(whole).has_value());
}

TEST(JpegSize, StrayBytesBetweenSegmentsAreSkipped) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Bytes bytes{0xFF, 0xD8};
        const std::size_t junk = random() % 300;
        // The remainder is at most 0xFE, so the junk holds no 0xFF that could begin a marker. The
        // fixed seed repeats the same junk in every run.
        for (std::size_t k = 0; k < junk; ++k) bytes.push_back(std::uint8_t(random() % 0xFF));
        append_frame(bytes, 0xC2, std::uint16_t(round + 1), 33);
        SCOPED_TRACE(round);
        EXPECT_EQ(jpeg_size(bytes), (JpegSize{std::uint32_t(round + 1), 33}));
    }
}

}  // namespace
