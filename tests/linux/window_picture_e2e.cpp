// A window's picture is its own content on the X display: the helper's overlay panel over the
// window is not in the helper's screenshot, a window of another process over it is not in its
// picture either, and the application's own menu, a window of its own, is composed in. Each
// compares the picture with the screen read once nothing else lies over that part of the
// window.
// Google Test and the project's headers come before Xlib, whose macros (None, Status, ...)
// clash with them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/base64.h"
#include "common/child_process.h"
#include "support/helper_process.h"
#include "support/program.h"
#include "support/widget_factory.h"
#include "x11_pictures.h"

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/keysym.h>

namespace {

namespace ffi = computer::ffi;
using common::Json;
using platform::linux_desktop::x_display;
using platform::linux_desktop::XLock;
using platform::linux_desktop::XWindow;

using test_support::kWidgetFactory;
// JPEG artefacts and the screenshot's resampling stay far below the difference between the
// panel's dark fill, or the cover's magenta, and the application's light theme.
constexpr double kSamePicture = 24;

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The number of the element on the first line of `tree` that starts with `start`.
int element(const std::string& tree, const std::string& start) {
    std::size_t at = tree.find(start);
    if (at == std::string::npos) return 0;
    std::size_t line_end = tree.find('\n', at);
    std::string line = tree.substr(at, line_end - at);
    return std::stoi(line.substr(line.rfind('[') + 1));
}

bool display_has_composite() {
    XLock lock;
    int event = 0, error = 0;
    return XCompositeQueryExtension(x_display(), &event, &error);
}

ffi::Rect relative_to(const ffi::Rect& area, const ffi::Rect& window) {
    return {area.x - window.x, area.y - window.y, area.width, area.height};
}

// A window of this process over `area`, filled with magenta, for the life of the object.
class Cover {
  public:
    explicit Cover(const ffi::Rect& area) {
        XLock lock;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0xFF00FF;
        window_ = XCreateWindow(x_display(), DefaultRootWindow(x_display()), int(area.x),
                                int(area.y), unsigned(area.width), unsigned(area.height), 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(x_display(), window_);
        XSync(x_display(), False);
    }
    ~Cover() {
        XLock lock;
        XDestroyWindow(x_display(), window_);
        XSync(x_display(), False);
    }
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;

  private:
    Window window_ = 0;
};

class WindowPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        Json state = helper_->get_state({{"app", kWidgetFactory}, {"screenshot", false}}, session_);
        ASSERT_TRUE(state.is_object()) << state.dump().substr(0, 300);
        tree_ = state["tree"].get<std::string>();
        elements_ = state["elements"].get<int>();
        pid_ = state["app"]["pid"].get<pid_t>();
        std::optional<XWindow> window = app_window();
        ASSERT_TRUE(window.has_value()) << "no window of " << kWidgetFactory;
        original_ = window->bounds;
        platform::linux_desktop::x_activate_window(window->id);
        pause(300);
    }
    void TearDown() override {
        if (std::optional<XWindow> window = app_window(); window && original_.width > 0)
            move_to(*window, original_.x, original_.y);
    }

    // The application's largest window.
    std::optional<XWindow> app_window() {
        std::optional<XWindow> out;
        for (const XWindow& w : platform::linux_desktop::x_windows())
            if (w.pid == pid_ && w.layer == 0 &&
                (!out || w.bounds.width * w.bounds.height > out->bounds.width * out->bounds.height))
                out = w;
        return out;
    }

    // Moves the window's top-left corner to (`x`, `y`); the window as it then is.
    XWindow move_to(const XWindow& window, double x, double y) {
        {
            XLock lock;
            XMoveWindow(x_display(), window.id, int(x), int(y));
            XSync(x_display(), False);
        }
        for (int i = 0; i < 40; ++i) {
            pause(50);
            std::optional<XWindow> now = app_window();
            if (now && now->bounds.x == x && now->bounds.y == y) return *now;
        }
        return app_window().value_or(window);
    }

    // The window's picture from the helper's capture tool, at one pixel a point.
    imaging::Image capture(Window id) {
        const std::string path = testing::TempDir() + "/window-picture.jpg";
        auto ran = common::run_child(test_support::bin("nivra-x11-screencapture"),
                                     {"-l" + std::to_string(id), path});
        EXPECT_TRUE(ran.has_value());
        return test_support::read_jpeg(path).value_or(imaging::Image());
    }

    std::optional<test_support::HelperProcess> helper_{std::in_place, test_support::Environment{}};
    std::string session_ = "picture-" + std::to_string(::getpid());
    std::string tree_;
    int elements_ = 0;
    pid_t pid_ = 0;
    ffi::Rect original_;
};

TEST_F(WindowPicture, OverlayPanelIsNotInTheHelpersScreenshot) {
    // The panel stands at the screen's bottom right: the window is put there, under it.
    const std::optional<ffi::Size> screen = platform::linux_desktop::x_screen_size();
    ASSERT_TRUE(screen.has_value());
    XWindow window =
        move_to(*app_window(), screen->width - original_.width, screen->height - original_.height);
    // The panel is up from the first call on; the second's screenshot is taken under it.
    helper_->get_state({{"app", kWidgetFactory}, {"screenshot", false}}, session_);
    Json state = helper_->get_state({{"app", kWidgetFactory}, {"screenshot", true}}, session_);
    ASSERT_TRUE(state.is_object() && state.contains("images")) << state.dump().substr(0, 300);
    std::optional<XWindow> panel = test_support::overlay_of(helper_->program().pid());
    ASSERT_TRUE(panel.has_value());
    const ffi::Rect area = relative_to(panel->bounds, window.bounds);
    ASSERT_TRUE(area.x >= 0 && area.y >= 0 && area.x + area.width <= window.bounds.width &&
                area.y + area.height <= window.bounds.height)
        << "the panel is not over the window";
    std::optional<std::string> jpeg =
        common::base64_decode(state["images"][0]["data"].get<std::string>());
    ASSERT_TRUE(jpeg.has_value());
    auto picture = imaging::decode_jpeg(
        std::span(reinterpret_cast<const std::uint8_t*>(jpeg->data()), jpeg->size()));
    ASSERT_TRUE(picture.has_value());

    helper_.reset();  // and its panel with it
    pause(500);
    const imaging::Image under = test_support::read_screen(panel->bounds);
    const double scale = double(picture->width) / window.bounds.width;
    EXPECT_LT(test_support::mean_difference(*picture, scale, area, under), kSamePicture);
}

TEST_F(WindowPicture, CoveredWindowGivesItsOwnContentAndItsWholeTree) {
    if (!display_has_composite())
        GTEST_SKIP() << "without Composite the X server keeps no content of a covered window";
    const XWindow window = *app_window();
    const ffi::Rect covered{window.bounds.x + window.bounds.width / 2 - 200,
                            window.bounds.y + window.bounds.height / 2 - 150, 400, 300};
    imaging::Image picture;
    {
        Cover cover(covered);
        pause(300);
        picture = capture(window.id);
        // The toolkit still says its widgets are showing.
        Json state = helper_->get_state({{"app", kWidgetFactory}, {"screenshot", false}}, session_);
        ASSERT_TRUE(state.is_object()) << state.dump().substr(0, 300);
        EXPECT_EQ(state["elements"], elements_);
    }
    ASSERT_EQ(picture.width, int(window.bounds.width));
    pause(300);
    const imaging::Image under = test_support::read_screen(covered);
    EXPECT_LT(
        test_support::mean_difference(picture, 1.0, relative_to(covered, window.bounds), under),
        kSamePicture);
}

TEST_F(WindowPicture, ApplicationsMenuIsComposedIn) {
    const int combo = element(tree_, "popupbutton value=\"Left\" [");
    ASSERT_NE(combo, 0) << tree_;
    Json opened = helper_->request({{"op", "tool"},
                                    {"tool", "computer_click"},
                                    {"session", session_},
                                    {"args", {{"app", kWidgetFactory}, {"element", combo}}}});
    ASSERT_EQ(opened["ok"], true) << opened.dump().substr(0, 300);
    const XWindow window = *app_window();
    std::optional<XWindow> menu;
    for (int i = 0; i < 40 && !menu; ++i, pause(50)) {
        for (const XWindow& w : platform::linux_desktop::x_windows())
            if (w.pid == pid_ && w.layer != 0 && w.bounds.width > 20) menu = w;
    }
    ASSERT_TRUE(menu.has_value()) << "the menu did not open";
    pause(300);
    // The menu is the top window: the screen shows it as it is.
    const imaging::Image shown = test_support::read_screen(menu->bounds);
    const imaging::Image picture = capture(window.id);
    {
        XLock lock;
        KeyCode escape = XKeysymToKeycode(x_display(), XK_Escape);
        XTestFakeKeyEvent(x_display(), escape, True, CurrentTime);
        XTestFakeKeyEvent(x_display(), escape, False, CurrentTime);
        XSync(x_display(), False);
    }
    const ffi::Rect area = relative_to(menu->bounds, window.bounds);
    ASSERT_TRUE(area.x >= 0 && area.y >= 0 && area.x + area.width <= window.bounds.width &&
                area.y + area.height <= window.bounds.height)
        << "the menu does not lie within the window";
    EXPECT_LT(test_support::mean_difference(picture, 1.0, area, shown), kSamePicture);
}

}  // namespace
