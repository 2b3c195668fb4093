#include "imaging/thumbnail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "imaging/jpeg.h"
#include "support/pictures.h"

namespace {

using imaging::PixelSize;

TEST(Thumbnail, SizeTakesOnlyLimitsAnImageLibraryWould) {
    const auto jpeg = test_support::jpeg_of(test_support::gradient_image(1600, 1000));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const double refused : {0.0, 0.99, -1280.0, nan, 1e6 + 1, infinity}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(imaging::thumbnail_size(jpeg, refused));
    }
    struct Row {
        double limit;
        PixelSize size;
    };
    const Row rows[] = {
        {1.0, {1, 1}},          // the smallest limit: the short side never vanishes
        {1279.6, {1280, 800}},  // rounded to whole pixels
        {1280.4, {1280, 800}},
        {1e6, {1600, 1000}},  // the largest limit: never enlarged
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.limit);
        EXPECT_EQ(imaging::thumbnail_size(jpeg, row.limit).value(), row.size);
    }
    const std::vector<std::uint8_t> not_a_jpeg = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_FALSE(imaging::thumbnail_size(not_a_jpeg, 1280.0));
}

TEST(Thumbnail, ColourPicturesStayPlanarAndEncodeAtTheirSizeOnly) {
    const auto jpeg = test_support::jpeg_of(test_support::gradient_image(1600, 1000));
    auto thumbnail = imaging::decode_thumbnail(jpeg, {640, 400}).value();
    EXPECT_EQ(thumbnail.size, (PixelSize{640, 400}));
    ASSERT_TRUE(thumbnail.planes);
    EXPECT_TRUE(thumbnail.rgb.empty());

    const imaging::PictureToEncode planar{thumbnail.size, {}, &*thumbnail.planes};
    const auto encoded = imaging::encode_picture(planar, 0.72);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(imaging::jpeg_header_size(*encoded).value(), (PixelSize{640, 400}));
    // Planes of another size than the picture claims are refused, not encoded at theirs.
    EXPECT_FALSE(imaging::encode_picture({{640, 401}, {}, &*thumbnail.planes}, 0.72));
    EXPECT_FALSE(imaging::encode_picture({{320, 200}, {}, &*thumbnail.planes}, 0.72));
}

TEST(Thumbnail, QualityIsClampedToTheUnitRange) {
    const std::vector<std::uint8_t> rgb = test_support::noisy_photo(64, 48).pixels;
    const auto at = [&](double quality) {
        return imaging::encode_picture({{64, 48}, rgb, nullptr}, quality).value();
    };
    EXPECT_NE(at(0.0), at(1.0));
    EXPECT_EQ(at(-3.0), at(0.0));
    EXPECT_EQ(at(std::numeric_limits<double>::quiet_NaN()), at(0.0));
    EXPECT_EQ(at(7.0), at(1.0));
    EXPECT_FALSE(imaging::encode_picture({{64, 49}, rgb, nullptr}, 0.72));
}

}  // namespace
