#include "imaging/resample.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/pictures.h"

namespace {

using imaging::Image;
using imaging::Plane;
using imaging::resize_image;
using imaging::resize_plane;
using imaging::Rgb;

using test_support::checkerboard;

TEST(Resample, GivesTheExactSizeAndKeepsFlatAreasFlat) {
    struct Row {
        int from_w, from_h, to_w, to_h;
    };
    const Row rows[] = {{1400, 875, 1280, 800}, {1281, 720, 1280, 719}, {3, 2, 1, 1},
                        {1, 1, 5, 3},           {10, 1, 3, 1},          {7, 9, 7, 4},
                        {100, 100, 100, 100},   {5, 50, 11, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.from_w << "x" << row.from_h << " -> " << row.to_w << "x" << row.to_h);
        const Image flat(row.from_w, row.from_h, Rgb{10, 128, 250});
        for (const bool reuse : {false, true}) {
            Image copy = flat;
            const Image out = reuse ? resize_image(std::move(copy), row.to_w, row.to_h)
                                    : resize_image(flat, row.to_w, row.to_h);
            ASSERT_EQ(out.width, row.to_w);
            ASSERT_EQ(out.height, row.to_h);
            ASSERT_EQ(out.pixels.size(), out.stride() * static_cast<std::size_t>(out.height));
            for (int y = 0; y < out.height; ++y) {
                for (int x = 0; x < out.width; ++x) ASSERT_EQ(out.at(x, y), (Rgb{10, 128, 250}));
            }
        }
    }
}

TEST(Resample, ReusingTheSourceGivesTheSamePixels) {
    const Image source = checkerboard(1400, 875, 7);
    const Image copied = resize_image(source, 1280, 800);
    const Image reused = resize_image(Image(source), 1280, 800);
    EXPECT_EQ(copied.pixels, reused.pixels);
}

TEST(Resample, ShrinkingAveragesInsteadOfDroppingDetail) {
    // One-pixel stripes halved: every output pixel mixes black and white to middle grey,
    // where picking pixels would give pure black or white.
    const Image stripes = checkerboard(200, 200, 1);
    const Image half = resize_image(stripes, 100, 100);
    for (int x = 10; x < 90; x += 7) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(half.at(x, 50).r, 128, 24);
    }
    // Large cells stay black and white in their middles.
    const Image cells = resize_image(checkerboard(160, 160, 40), 128, 128);
    EXPECT_EQ(cells.at(16, 16).r, 0);
    EXPECT_EQ(cells.at(48, 16).r, 255);
}

TEST(Resample, PlanesResizeLikeOneChannelPictures) {
    Plane plane{9, 6, std::vector<std::uint8_t>(54, 77)};
    const Plane out = resize_plane(std::move(plane), 4, 3);
    EXPECT_EQ(out.width, 4);
    EXPECT_EQ(out.height, 3);
    EXPECT_EQ(out.pixels, std::vector<std::uint8_t>(12, 77));
    EXPECT_TRUE(resize_plane(Plane{3, 3, std::vector<std::uint8_t>(2)}, 1, 1).pixels.empty());
    EXPECT_TRUE(resize_image(Image{}, 5, 5).empty());
}

}  // namespace
