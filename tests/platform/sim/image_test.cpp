#include "computer/ffi/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/render/image.h"
#include "sim/render/jpeg.h"

namespace {

using computer::ffi::create_thumbnail;
using computer::ffi::decoded_pixel_size;
using computer::ffi::encode_jpeg;
using computer::ffi::image_source_from_data;
using computer::ffi::ImagePixelSize;

// A picture with structure in both directions, so resampling mistakes show in the pixels.
std::vector<std::uint8_t> gradient_jpeg(int width, int height) {
    sim::render::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.set(x, y,
                      {static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)),
                       static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)), 128});
        }
    }
    return sim::render::encode_jpeg(image, 90).value();
}

TEST(ImageThumbnail, ScalesLongerSideToTheLimitExactly) {
    struct Row {
        int width, height;
        ImagePixelSize expected;
    };
    const Row rows[] = {
        {1600, 1000, {1280, 800}},                        // 8/10 exactly
        {1281, 720, {1280, 719}},                         // one pixel over: still shrunk
        {1000, 1600, {800, 1280}},                        // portrait
        {2561, 1441, {1280, 720}},                        // not a multiple of 1/8
        {1283, 3, {1280, 3}},      {4001, 1, {1280, 1}},  // the short side never vanishes
        {13000, 700, {1280, 69}},                         // below the decoder's 1/8 step range
        {800, 600, {800, 600}},                           // within the limit: not enlarged
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
        const auto source = image_source_from_data(gradient_jpeg(row.width, row.height));
        ASSERT_TRUE(source);
        const auto thumb = create_thumbnail(*source, 1280.0);
        ASSERT_TRUE(thumb);
        EXPECT_EQ((ImagePixelSize{thumb->width, thumb->height}), row.expected);
        ASSERT_EQ(thumb->rgb.size(), static_cast<std::size_t>(thumb->width) * thumb->height * 3);
        const auto jpeg = encode_jpeg(*thumb, 0.72);
        ASSERT_TRUE(jpeg);
        EXPECT_EQ(decoded_pixel_size(*jpeg), row.expected);
    }
}

TEST(ImageThumbnail, KeepsTheContentInPlace) {
    const auto source = image_source_from_data(gradient_jpeg(1600, 1000));
    const auto thumb = create_thumbnail(*source, 1280.0);
    ASSERT_TRUE(thumb);
    const auto pixel = [&](int x, int y, int channel) {
        return static_cast<int>(
            thumb->rgb[(static_cast<std::size_t>(y) * thumb->width + x) * 3 + channel]);
    };
    // The horizontal ramp goes 0 -> 255 left to right, the vertical one top to bottom.
    EXPECT_NEAR(pixel(0, 400, 0), 0, 6);
    EXPECT_NEAR(pixel(640, 400, 0), 128, 6);
    EXPECT_NEAR(pixel(1279, 400, 0), 255, 6);
    EXPECT_NEAR(pixel(640, 0, 1), 0, 6);
    EXPECT_NEAR(pixel(640, 799, 1), 255, 6);
}

TEST(ImageThumbnail, RefusesWhatIsNotADecodablePicture) {
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                           'I',  'H', 'D', 'R', 0,    0,    4,    0,    0, 0, 3, 0};
    auto truncated_header = gradient_jpeg(1600, 1000);
    truncated_header.resize(40);
    const std::vector<std::vector<std::uint8_t>> inputs = {
        png,
        truncated_header,
        {0xFF, 0xD8},
        {0xFF, 0xD8, 0xFF, 0xC0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        const auto source = image_source_from_data(inputs[i]);
        ASSERT_TRUE(source);
        EXPECT_FALSE(create_thumbnail(*source, 1280.0));
        EXPECT_FALSE(decoded_pixel_size(inputs[i]));
    }
    EXPECT_FALSE(image_source_from_data({}));
}

TEST(ImageThumbnail, EncodeRefusesInconsistentPictures) {
    EXPECT_FALSE(encode_jpeg({}, 0.72));
    EXPECT_FALSE(encode_jpeg({2, 2, std::vector<std::uint8_t>(11)}, 0.72));
    const auto jpeg = encode_jpeg({2, 2, std::vector<std::uint8_t>(12, 200)}, 7.0);  // clamped
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(decoded_pixel_size(*jpeg), (ImagePixelSize{2, 2}));
}

}  // namespace
