// The overlay's text is drawn from UTF-8: with a Chinese desktop language and a long Chinese
// agent name, the status panel's label starts with the name's glyphs and its Stop button reads
// 停止 (the label cut short of it), each the same shapes as the text drawn through Xft directly
// in a font that has them, and not the Latin-1 reading of their bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/helper_process.h"
#include "x11_pictures.h"

#include <X11/Xft/Xft.h>

namespace {

using common::Json;
using platform::linux_desktop::x_display;
using platform::linux_desktop::XLock;

// The panel's dark fill; its text is white.
constexpr int kFill = 31;

// Which pixels of a picture are ink: brighter than halfway between fill and text.
struct Ink {
    int width = 0, height = 0;
    std::vector<bool> at;
    bool operator()(int x, int y) const { return at[std::size_t(y) * width + x]; }
};

Ink ink_of(const imaging::Image& picture) {
    Ink ink{picture.width, picture.height, {}};
    for (std::size_t i = 0; i + 2 < picture.pixels.size(); i += 3)
        ink.at.push_back(picture.pixels[i + 1] > (kFill + 255) / 2);
    return ink;
}

// The smallest rectangle holding the ink in columns [`left`, `right`); empty when none.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
};
Box box_of(const Ink& ink, int left, int right) {
    int x0 = right, x1 = left - 1, y0 = ink.height, y1 = -1;
    for (int y = 0; y < ink.height; ++y)
        for (int x = left; x < std::min(right, ink.width); ++x)
            if (ink(x, y)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < x0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// `text` drawn by Xft in white on the panel's fill, in the font fontconfig gives Chinese.
imaging::Image drawn_by_xft(const std::string& text, double pixel_size) {
    XLock lock;
    Display* display = x_display();
    const int screen = DefaultScreen(display);
    const std::string name = "sans-serif:lang=zh-cn:pixelsize=" + std::to_string(pixel_size);
    XftFont* font = XftFontOpenName(display, screen, name.c_str());
    if (!font) return {};
    const int width = 200, height = 40;
    Pixmap canvas = XCreatePixmap(display, DefaultRootWindow(display), width, height,
                                  unsigned(DefaultDepth(display, screen)));
    GC gc = XCreateGC(display, canvas, 0, nullptr);
    XSetForeground(display, gc, (kFill << 16) | (kFill << 8) | kFill);
    XFillRectangle(display, canvas, gc, 0, 0, width, height);
    XFreeGC(display, gc);
    XftDraw* draw = XftDrawCreate(display, canvas, DefaultVisual(display, screen),
                                  DefaultColormap(display, screen));
    XftColor white{};
    XRenderColor value{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    XftColorAllocValue(display, DefaultVisual(display, screen), DefaultColormap(display, screen),
                       &value, &white);
    XftDrawStringUtf8(draw, &white, font, 4, 28, reinterpret_cast<const FcChar8*>(text.data()),
                      int(text.size()));
    XftColorFree(display, DefaultVisual(display, screen), DefaultColormap(display, screen), &white);
    XftDrawDestroy(draw);
    XftFontClose(display, font);
    XSync(display, False);
    imaging::Image out = test_support::read_drawable(canvas, 0, 0, width, height);
    XFreePixmap(display, canvas);
    return out;
}

// The share of ink the two pictures have in common (intersection over union), with the
// reference's ink laid over the first ink of `drawn` from its left.
double shared_ink(const imaging::Image& drawn, const imaging::Image& reference) {
    const Ink a = ink_of(drawn), b = ink_of(reference);
    const Box expected = box_of(b, 0, b.width);
    const Box first = box_of(a, 0, a.width);
    if (expected.width == 0 || first.width == 0) return 0;
    const Box got = box_of(a, first.left, first.left + expected.width);
    int both = 0, either = 0;
    for (int y = 0; y < std::max(expected.height, got.height); ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const int ax = got.left + x, ay = got.top + y;
            const int bx = expected.left + x, by = expected.top + y;
            const bool in_a = ax < a.width && ay < a.height && a(ax, ay);
            const bool in_b = bx < b.width && by < b.height && b(bx, by);
            both += in_a && in_b;
            either += in_a || in_b;
        }
    }
    return either == 0 ? 0 : double(both) / either;
}

// A name long enough to run the label past its frame, which must cut it short of the button.
const std::string kOperator = "小助手的名字很长很长很长很长很长很长很长很长很长很长很长很长很长";

TEST(OverlayText, ChineseTextIsDrawnInItsOwnGlyphs) {
    test_support::HelperProcess helper(test_support::Environment{{"LANGUAGE", "zh_CN"}});
    const std::string session = "overlay-text-" + std::to_string(::getpid());
    Json state =
        helper.request({{"op", "tool"},
                        {"tool", "computer_get_state"},
                        {"session", session},
                        {"operator", kOperator},
                        {"args", {{"app", "gtk3-widget-factory"}, {"screenshot", false}}}});
    ASSERT_EQ(state["ok"], true) << state.dump().substr(0, 300);
    auto panel = test_support::overlay_of(helper.program().pid());
    ASSERT_TRUE(panel.has_value());

    // Where the status panel puts its label and its button, from its top left, and the size
    // of their text.
    struct Case {
        const char* what;
        std::string text;
        int x, y, width, height;
        double pixel_size;
    };
    const Case cases[] = {
        {"label", "小助手", 12, 11, 310, 18, 12.5},
        {"button", "停止", 330, 8, 58, 24, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const imaging::Image drawn =
            test_support::read_drawable(panel->id, c.x, c.y, c.width, c.height);
        ASSERT_FALSE(drawn.empty());
        const imaging::Image reference = drawn_by_xft(c.text, c.pixel_size);
        ASSERT_FALSE(reference.empty()) << "no font for Chinese";
        EXPECT_GT(shared_ink(drawn, reference), 0.8);
    }
}

}  // namespace
