#include "sim/render/screen_painter.h"

#include <gtest/gtest.h>

#include "imaging/jpeg.h"
#include "sim/render/model_fixture.h"
#include "sim/render/palette.h"

namespace {

using imaging::Image;
using imaging::Rgb;
using test_support::fixture_desktop;
namespace palette = sim::render::palette;

// The pixel at screen point (x, y) of a picture covering `origin` at scale 2.
Rgb at_point(const Image& image, double origin_x, double origin_y, double x, double y) {
    return image.at(static_cast<int>((x - origin_x) * 2), static_cast<int>((y - origin_y) * 2));
}

bool dark(Rgb p) {
    return p.r + p.g + p.b < 200;
}

// Dark (text) pixels inside the screen rectangle.
int ink_in(const Image& image, double ox, double oy, double x, double y, double w, double h) {
    int count = 0;
    for (int py = static_cast<int>((y - oy) * 2); py < static_cast<int>((y + h - oy) * 2); ++py) {
        for (int px = static_cast<int>((x - ox) * 2); px < static_cast<int>((x + w - ox) * 2);
             ++px) {
            count += dark(image.at(px, py));
        }
    }
    return count;
}

TEST(ScreenPainter, OneWindowAloneAtTheBackingScale) {
    const auto desktop = fixture_desktop();
    const Image image = sim::render::render_window(desktop.model, desktop.settings).value();
    ASSERT_EQ(image.width, 1600);  // 800 × 500 points at scale 2
    ASSERT_EQ(image.height, 1000);
    // The highlight panel in front of Save is not part of the window's own picture.
    EXPECT_EQ(at_point(image, 420, 80, 1180, 552), palette::kAccent);
    // Title, field text and button titles are drawn; an empty field stays empty.
    EXPECT_GT(ink_in(image, 420, 80, 700, 80, 160, 28), 30) << "title";
    EXPECT_GT(ink_in(image, 420, 80, 545, 125, 100, 18), 60) << "field value";
    EXPECT_GT(ink_in(image, 420, 80, 1010, 545, 70, 16), 30) << "Cancel";
    EXPECT_EQ(ink_in(image, 420, 80, 960, 126, 30, 16), 0) << "placeholder only, in grey";
    // Check box states.
    EXPECT_EQ(at_point(image, 420, 80, 543, 194), palette::kAccent);
    EXPECT_EQ(at_point(image, 420, 80, 543, 218), palette::kControl);
    // The list's rows 6 to 8 are scrolled out of its frame and out of the picture.
    EXPECT_EQ(ink_in(image, 420, 80, 862, 284, 320, 60), 0);
    EXPECT_EQ(at_point(image, 420, 80, 900, 300), palette::kWindow);
}

TEST(ScreenPainter, WindowsNotOnScreenGiveErrors) {
    const auto desktop = fixture_desktop();
    const auto hidden = sim::render::render_window(desktop.model, desktop.hidden);
    ASSERT_FALSE(hidden);
    EXPECT_EQ(hidden.error().render(),
              "no window " + std::to_string(desktop.hidden) + " is on screen");
    EXPECT_FALSE(sim::render::render_window(desktop.model, 999999));
    auto huge = fixture_desktop();
    huge.model.window(huge.settings)->frame = {0, 0, 1e9, 1e9};
    EXPECT_FALSE(sim::render::render_window(huge.model, huge.settings));
}

TEST(ScreenPainter, WholeScreenStacksWindowsPanelsAndTheMenuBar) {
    auto desktop = fixture_desktop();
    const Image image = sim::render::render_screen(desktop.model).value();
    ASSERT_EQ(image.width, 2560);
    ASSERT_EQ(image.height, 1600);
    EXPECT_EQ(at_point(image, 0, 0, 20, 680), palette::kDesktop);
    // The settings window is in front of the browser where they overlap.
    EXPECT_EQ(at_point(image, 0, 0, 500, 400), palette::kWindow);
    // The highlight tints Save; the status panel is dark with its text and Stop button.
    const Rgb tinted = at_point(image, 0, 0, 1180, 552);
    EXPECT_NE(tinted, palette::kAccent);
    EXPECT_LT(tinted.r, 60);
    EXPECT_GT(tinted.b, 200);
    EXPECT_LT(at_point(image, 0, 0, 870, 650).r, 50);
    EXPECT_GT(ink_in(image, 0, 0, 1192, 650, 62, 28), 20) << "Stop";
    // Menu bar titles of the front application.
    EXPECT_GT(ink_in(image, 0, 0, 120, 4, 30, 16), 20) << "File";
    // A translucent window lets what is behind show through.
    desktop.model.window(desktop.settings)->alpha = 0.5;
    const Image faded = sim::render::render_screen(desktop.model).value();
    const Rgb mixed = at_point(faded, 0, 0, 1000, 450);
    EXPECT_GT(mixed.r, palette::kDesktop.r + 40);
    EXPECT_LT(mixed.r, palette::kWindow.r - 40);
}

TEST(ScreenPainter, JpegOfTheRequestedPicture) {
    const auto desktop = fixture_desktop();
    sim::RenderRequest request;
    request.window = desktop.settings;
    const std::string jpeg = sim::render::render_desktop_jpeg(desktop.model, request).value();
    const std::vector<std::uint8_t> bytes(jpeg.begin(), jpeg.end());
    EXPECT_EQ(imaging::jpeg_header_size(bytes).value(), (imaging::PixelSize{1600, 1000}));
    request.window.reset();
    request.jpeg_quality = 5.0;  // out of range: clamped
    const std::string screen = sim::render::render_desktop_jpeg(desktop.model, request).value();
    EXPECT_EQ(
        imaging::jpeg_header_size(std::vector<std::uint8_t>(screen.begin(), screen.end())).value(),
        (imaging::PixelSize{2560, 1600}));
    sim::Model empty;
    EXPECT_FALSE(sim::render::render_desktop_jpeg(empty, request));
}

// Trees as scenes may make them: very deep, self-referencing, with odd values.
TEST(ScreenPainter, OddTreesDrawWithoutHarm) {
    auto desktop = fixture_desktop();
    sim::Model& model = desktop.model;
    const sim::ElementId root = model.window(desktop.settings)->element;
    sim::ElementId parent = root;
    for (int i = 0; i < 5000; ++i) {
        sim::Element e;
        e.id = model.next_element++;
        e.parent = parent;
        e.frame = sim::Rect{440, 420, 100, 20};
        e.attributes = {{"AXRole", i % 2 ? "AXGroup" : "AXStaticText"},
                        {"AXValue", "\xFF\xFE deep"}};
        model.element(parent)->children.push_back(e.id);
        parent = e.id;
        model.elements.emplace(e.id, std::move(e));
    }
    model.element(parent)->children.push_back(parent);  // a cycle onto itself
    model.element(parent)->children.push_back(root);    // and onto the window
    sim::Element odd;
    odd.id = model.next_element++;
    odd.frame = sim::Rect{440, 450, -5, 1e300};
    odd.attributes = {{"AXRole", "AXSlider"}, {"AXValue", "not a number"}, {"AXMaxValue", -1}};
    model.element(root)->children.push_back(odd.id);
    model.elements.emplace(odd.id, std::move(odd));
    model.element(root)->children.push_back(123456789);  // gone
    EXPECT_TRUE(sim::render::render_window(model, desktop.settings));
    EXPECT_TRUE(sim::render::render_screen(model));
}

}  // namespace
