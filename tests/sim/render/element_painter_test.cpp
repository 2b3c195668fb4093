#include "sim/render/element_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/number_text.h"
#include "sim/render/model_fixture.h"
#include "sim/render/palette.h"

namespace sim::render {
namespace {

using imaging::Image;
using imaging::Rgb;
using test_support::ModelBuilder;

// A text field of `role` holding `value`, painted alone at scale 2.
Image field_picture(const std::string& role, const Json& value) {
    ModelBuilder b;
    const pid_t pid = b.app("Calculator", "com.example.calculator");
    const WindowId window = b.window(pid, "Calculator", {0, 0, 400, 40});
    const ElementId field = b.element(window, 0, role, {10, 8, 380, 24},
                                      {{"AXValue", value}, {"AXPlaceholderValue", "Amount"}});
    Canvas canvas({0, 0, 400, 40}, 2.0, palette::kWindow);
    paint_element_tree(canvas, b.model(), field, 0);
    return canvas.take_image();
}

int dark_pixels(const Image& image) {
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb p = image.at(x, y);
            count += p.r + p.g + p.b < 200;
        }
    }
    return count;
}

// The picture of a number value shows the text the tree text prints for it, so an agent
// reading both sees one value.
TEST(ElementPainter, NumberValuesShowAsTheTreeTextPrintsThem) {
    const double values[] = {
        3.0,
        -2.5,
        0.5,
        0.1234567,
        1e-7,
        1e15,
        123456789012.5,
        1e20,
        -0.0,
        1.0 / 3,
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::infinity(),
    };
    for (const std::string role : {"AXTextField", "AXComboBox"}) {
        for (double value : values) {
            SCOPED_TRACE(role + " " + common::number_text(value));
            const Image number = field_picture(role, value);
            EXPECT_GT(dark_pixels(number), 20) << "the value is drawn";
            EXPECT_TRUE(number.pixels == field_picture(role, common::number_text(value)).pixels);
        }
    }
}

// A value that is not text or a number shows no value in the tree text, and none here:
// the field looks empty, with its placeholder.
TEST(ElementPainter, BooleanValueOfAFieldShowsAsEmpty) {
    for (bool value : {false, true}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(field_picture("AXTextField", value).pixels ==
                    field_picture("AXTextField", "").pixels);
    }
}

}  // namespace
}  // namespace sim::render
