#include "imaging/jpeg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/pictures.h"

namespace {

using imaging::decode_jpeg;
using imaging::decode_jpeg_planes;
using imaging::encode_jpeg;
using imaging::Image;
using imaging::jpeg_header_size;
using imaging::PixelSize;
using imaging::Rgb;

// Blue above, red below.
std::vector<std::uint8_t> sample_jpeg(int width, int height) {
    return test_support::jpeg_of(test_support::two_tone_image(width, height));
}

TEST(Jpeg, RoundTripKeepsSizeAndColours) {
    const auto bytes = sample_jpeg(37, 23);  // not a multiple of the 8- or 16-pixel blocks
    EXPECT_EQ(jpeg_header_size(bytes).value(), (PixelSize{37, 23}));
    const Image image = decode_jpeg(bytes).value();
    ASSERT_EQ(image.width, 37);
    ASSERT_EQ(image.height, 23);
    const Rgb top = image.at(18, 3), bottom = image.at(18, 20);
    EXPECT_NEAR(top.b, 220, 12);
    EXPECT_NEAR(top.r, 20, 12);
    EXPECT_NEAR(bottom.r, 200, 12);
    EXPECT_NEAR(bottom.b, 40, 12);
}

TEST(Jpeg, ScaledDecodeUsesTheSmallestFactorStillLargeEnough) {
    struct Row {
        PixelSize size;
        int target;
        PixelSize decoded;
    };
    const Row rows[] = {
        {{1600, 1000}, 1280, {1400, 875}},  // 7/8; 3/4 would give 1200
        {{2560, 1600}, 1280, {1280, 800}},  // exactly 1/2
        {{2561, 1441}, 1280, {1281, 721}},  // 1/2 rounds up, still enough
        {{1281, 720}, 1280, {1281, 720}},   // no smaller factor is enough
        {{20000, 100}, 1280, {2500, 13}},   // 1/8 is the smallest there is
        {{800, 600}, 1280, {800, 600}},     // never enlarged
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.size.width << "x" << row.size.height);
        const auto factor = imaging::smallest_scale_at_least(row.size, row.target);
        EXPECT_EQ(imaging::scaled_size(row.size, factor), row.decoded);
    }
    const auto bytes = sample_jpeg(1600, 1000);
    const Image scaled = decode_jpeg(bytes, {7, 8}).value();
    EXPECT_EQ((PixelSize{scaled.width, scaled.height}), (PixelSize{1400, 875}));
    const auto planes = decode_jpeg_planes(bytes, {7, 8}).value();
    EXPECT_EQ((PixelSize{planes.width, planes.height}), (PixelSize{1400, 875}));
    ASSERT_EQ(planes.planes.size(), 3u);
    EXPECT_EQ(planes.planes[0].width, 1400);
    EXPECT_EQ(planes.planes[1].width, 700);  // 4:2:0 chroma
    const auto again = imaging::encode_jpeg_planes(planes, 72).value();
    EXPECT_EQ(jpeg_header_size(again).value(), (PixelSize{1400, 875}));
}

// Bytes from a hostile or broken source: every call answers, none crashes or hangs.
TEST(Jpeg, HostileBytesGiveErrorsOrPartialPictures) {
    const auto good = sample_jpeg(64, 48);
    std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        {0xFF, 0xD8},
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0},
        {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF, 1, 2, 3},  // segment length past the end
        {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0xFF, 0xFF, 0xFF, 0xFF,
         0x03},  // 65535², no data
    };
    for (std::size_t cut : {2u, 20u, 200u, 400u}) {
        inputs.emplace_back(good.begin(),
                            good.begin() + static_cast<long>(std::min(cut, good.size())));
    }
    std::mt19937 random(3);
    for (int i = 0; i < 40; ++i) {
        auto mangled = good;
        for (int k = 0; k < 6; ++k)
            mangled[random() % mangled.size()] = static_cast<std::uint8_t>(random());
        inputs.push_back(std::move(mangled));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        const auto size = jpeg_header_size(inputs[i]);
        const auto image = decode_jpeg(inputs[i], {1, 2});
        const auto planes = decode_jpeg_planes(inputs[i], {1, 2});
        if (image) {
            EXPECT_EQ(image->pixels.size(),
                      image->stride() * static_cast<std::size_t>(image->height));
        }
        if (image || planes) {
            EXPECT_TRUE(size);
        }
    }
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(decode_jpeg(inputs[i]));
    }
}

TEST(Jpeg, TruncatedDataStillDecodesTheHeaderSize) {
    const auto good = sample_jpeg(640, 480);
    const std::vector<std::uint8_t> half(good.begin(),
                                         good.begin() + static_cast<long>(good.size() / 2));
    EXPECT_EQ(jpeg_header_size(half).value(), (PixelSize{640, 480}));
    const auto image = decode_jpeg(half);
    ASSERT_TRUE(image);  // the decoded part, like a photo viewer shows it
    EXPECT_EQ(image->width, 640);
}

TEST(Jpeg, EncodeRefusesPicturesItCannotHold) {
    EXPECT_FALSE(encode_jpeg(Image{}, 80));
    Image inconsistent(4, 4);
    inconsistent.pixels.resize(10);
    EXPECT_FALSE(encode_jpeg(inconsistent, 80));
    const auto tiny = encode_jpeg(Image(1, 1, Rgb{1, 2, 3}), 500);  // quality clamped
    ASSERT_TRUE(tiny);
    EXPECT_EQ(jpeg_header_size(*tiny).value(), (PixelSize{1, 1}));
}

}  // namespace
