#include "computer/ffi/image.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

#include "imaging/image.h"
#include "imaging/jpeg.h"
#include "support/pictures.h"

namespace {

using computer::ffi::create_thumbnail;
using computer::ffi::decoded_pixel_size;
using computer::ffi::encode_jpeg;
using computer::ffi::image_source_from_data;
using computer::ffi::ImagePixelSize;

// A picture with structure in both directions, so resampling mistakes show in the pixels.
std::vector<std::uint8_t> gradient_jpeg(int width, int height) {
    return test_support::jpeg_of(test_support::gradient_image(width, height));
}

// A horizontal brightness ramp with a darker top half, encoded in the given pixel format and
// chroma subsampling straight through the library (CMYK pictures cannot be made otherwise).
std::vector<std::uint8_t> ramp_jpeg(int width, int height, int pixel_format, int subsampling) {
    const int channels = tjPixelSize[pixel_format];
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int level = x * 255 / (width - 1);
            if (y < height / 2) level = level * 3 / 4;
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
            for (int c = 0; c < channels; ++c) {
                // CMYK stores ink: no ink is white.
                p[c] = static_cast<unsigned char>(
                    pixel_format == TJPF_CMYK ? (c == 3 ? 255 - level : 0) : level);
            }
        }
    }
    tjhandle encoder = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(encoder, pixels.data(), width, 0, height, pixel_format, &out, &size,
                          subsampling, 90, 0),
              0);
    std::vector<std::uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(encoder);
    return bytes;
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
        {1280, 720, {1280, 720}},                         // exactly at the limit: kept
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
        const auto source = image_source_from_data(gradient_jpeg(row.width, row.height));
        ASSERT_TRUE(source);
        const auto thumb = create_thumbnail(*source, 1280.0);
        ASSERT_TRUE(thumb);
        EXPECT_EQ((ImagePixelSize{thumb->width, thumb->height}), row.expected);
        const auto jpeg = encode_jpeg(*thumb, 0.72);
        ASSERT_TRUE(jpeg);
        EXPECT_EQ(decoded_pixel_size(*jpeg), row.expected);
    }
}

// Colour (planar YCbCr), grey (one plane) and CMYK (no planar form: through RGB) pictures
// all come out with the content where it was.
TEST(ImageThumbnail, KeepsTheContentInPlaceForEveryColourForm) {
    struct Row {
        const char* name;
        int pixel_format;
        int subsampling;
    };
    const Row rows[] = {{"rgb 4:2:0", TJPF_RGB, TJSAMP_420},
                        {"rgb 4:4:4", TJPF_RGB, TJSAMP_444},
                        {"grey", TJPF_GRAY, TJSAMP_GRAY},
                        {"cmyk", TJPF_CMYK, TJSAMP_444}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto source =
            image_source_from_data(ramp_jpeg(1600, 1000, row.pixel_format, row.subsampling));
        ASSERT_TRUE(source);
        const auto thumb = create_thumbnail(*source, 1280.0);
        ASSERT_TRUE(thumb);
        EXPECT_EQ((ImagePixelSize{thumb->width, thumb->height}), (ImagePixelSize{1280, 800}));
        const auto jpeg = encode_jpeg(*thumb, 0.72);
        ASSERT_TRUE(jpeg);
        const auto decoded = imaging::decode_jpeg(*jpeg);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->width, 1280);
        ASSERT_EQ(decoded->height, 800);
        // Brightness ramps up left to right; the top band is darker than the bottom one.
        const auto luma = [&](int x, int y) {
            const imaging::Rgb p = decoded->at(x, y);
            return (p.r + p.g + p.b) / 3;
        };
        EXPECT_NEAR(luma(2, 600), 0, 12);
        EXPECT_NEAR(luma(640, 600), 128, 12);
        EXPECT_NEAR(luma(1277, 600), 255, 12);
        EXPECT_LT(luma(640, 10), luma(640, 790) - 20) << "vertical order lost";
    }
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
