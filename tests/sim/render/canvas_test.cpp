/*
 * Draws rectangles, outlines and text on small canvases and reads the result back pixel by pixel.
 * Drawing calls take screen points, while the image is measured in pixels, so the expected counts
 * are areas in points times the square of the scale. Most checks count pixels of one exact colour,
 * which makes clipping, blending and glyph scaling visible as plain numbers. Text measures stay in
 * points whatever the scale.
 */
#include "sim/render/canvas.h"

#include <gtest/gtest.h>

namespace {

using imaging::Rgb;
using sim::render::Canvas;
using sim::render::RectF;
using sim::render::TextStyle;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};

// Adds 1 for each pixel equal to the colour; a pixel blended at an edge does not count.
int count_of(const Canvas& canvas, Rgb color) {
    int count = 0;
    const auto& image = canvas.image();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) count += image.at(x, y) == color;
    }
    return count;
}

TEST(Canvas, MapsScreenPointsToPixelsAtTheBackingScale) {
    struct Row {
        double scale;
        int width, height, red;
    };
    // The canvas covers screen (100, 50) .. (140, 70); the red square is at (110, 60), 10 × 5.
    for (const Row& row : {Row{1.0, 40, 20, 50}, Row{2.0, 80, 40, 200}, Row{1.5, 60, 30, 113}}) {
        SCOPED_TRACE(row.scale);
        Canvas canvas({100, 50, 40, 20}, row.scale, kWhite);
        canvas.fill_rect({110, 60, 10, 5}, kRed);
        EXPECT_EQ(canvas.image().width, row.width);
        EXPECT_EQ(canvas.image().height, row.height);
        // At 1.5 the square is 7.5 pixels high, so 7 or 8 rows of 15 may be red: 105 or 120, both
        // within 113 ± 11.
        EXPECT_NEAR(count_of(canvas, kRed), row.red, row.red / 10);
        EXPECT_EQ(canvas.image().at(static_cast<int>(112 - 100) * row.scale,
                                    static_cast<int>(62 - 50) * row.scale),
                  kRed);
        EXPECT_EQ(canvas.image().at(0, 0), kWhite);
    }
}

TEST(Canvas, ClipsToItselfAndToTheClipRectangle) {
    Canvas canvas({0, 0, 20, 20}, 1.0, kWhite);
    canvas.fill_rect({-1e12, -5, 1e13, 10}, kRed);  // huge and partly outside: no crash
    // Of the heights -5 to 5 only rows 0 to 4 lie on the canvas, across all 20 columns.
    EXPECT_EQ(count_of(canvas, kRed), 20 * 5);
    canvas.set_clip({10, 10, 100, 100});
    canvas.fill_rect({0, 0, 20, 20}, Rgb{0, 0, 255});
    // The clip reaches far past the canvas; what is left of it is the square from 10 to 20 both
    // ways.
    EXPECT_EQ(count_of(canvas, Rgb{0, 0, 255}), 10 * 10);
    canvas.set_clip({50, 50, 5, 5});  // outside the canvas: nothing drawable
    canvas.fill_rect({0, 0, 20, 20}, Rgb{0, 255, 0});
    canvas.draw_text(0, 0, "clipped", TextStyle{});
    EXPECT_EQ(count_of(canvas, Rgb{0, 255, 0}), 0);
    EXPECT_EQ(count_of(canvas, Rgb{0, 0, 0}), 0);
    canvas.reset_clip();
    canvas.fill_rect({0, 0, 20, 20}, Rgb{0, 255, 0});
    EXPECT_EQ(count_of(canvas, Rgb{0, 255, 0}), 400);
}

TEST(Canvas, BlendsTranslucentColour) {
    Canvas canvas({0, 0, 4, 4}, 1.0, kWhite);
    canvas.fill_rect({0, 0, 4, 4}, Rgb{0, 0, 0}, 0.25);
    const Rgb blended = canvas.image().at(1, 1);
    // A quarter of black over white leaves 255 × 0.75 = 191.25; the tolerance allows for rounding.
    EXPECT_NEAR(blended.r, 191, 2);
    canvas.stroke_rect({0, 0, 4, 4}, kRed, 1.0);
    EXPECT_EQ(canvas.image().at(0, 2), kRed);
    EXPECT_EQ(canvas.image().at(1, 1), blended);  // the outline stays on the edge
}

TEST(Canvas, TextInksGlyphDotsScaledToWholePixels) {
    const TextStyle style{Rgb{0, 0, 0}, 1.0};
    Canvas one({0, 0, 60, 12}, 1.0, kWhite), two({0, 0, 60, 12}, 2.0, kWhite);
    EXPECT_DOUBLE_EQ(one.draw_text(0, 0, "Hello", style), 30.0);
    EXPECT_DOUBLE_EQ(two.draw_text(0, 0, "Hello", style), 30.0);
    const int dots = count_of(one, Rgb{0, 0, 0});
    // Without this floor the next check would also pass for text that drew nothing, as 0 = 0 × 4.
    EXPECT_GT(dots, 40);
    EXPECT_EQ(count_of(two, Rgb{0, 0, 0}), dots * 4);  // every dot is 2 × 2 pixels
    EXPECT_DOUBLE_EQ(one.text_width("Hello", style), 30.0);
    EXPECT_DOUBLE_EQ(one.text_height(style), 9.0);
}

TEST(Canvas, FitTextCutsAtTheEndWithAnEllipsis) {
    const Canvas canvas({0, 0, 10, 10}, 2.0, kWhite);
    const TextStyle style{};
    struct Row {
        std::string text;
        double width;
        std::string fitted;
    };
    // With 6 points a character, 60 points hold 10: seven of the label and three dots. In 20
    // points just the dots fit (18), and in 5 not even those, so the result is empty.
    const Row rows[] = {
        {"Short", 60, "Short"},
        {"A longer label", 60, "A longe..."},
        {"caf\u00E9 cr\u00E8me", 48, "caf\u00E9 ..."},  // cut on characters, never inside one
        {"Anything", 20, "..."},
        {"Anything", 5, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string fitted = canvas.fit_text(row.text, row.width, style);
        EXPECT_EQ(fitted, row.fitted);
        EXPECT_LE(canvas.text_width(fitted, style), row.width);
    }
}

}  // namespace
