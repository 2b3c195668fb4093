// The helper's overlay and person guard on headless sway: the status panel is a layer surface
// seen in a capture of the whole output and left out of the window's own picture, its Stop
// button pressed by the person refuses the session's next call, and another client typing
// (wtype, as the person would) makes the guard refuse a foreground action.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "common/base64.h"
#include "common/child_process.h"
#include "computer/ffi/quartz.h"
#include "imaging/jpeg.h"
#include "platform/wayland/sway_ipc.h"
#include "support/helper_process.h"
#include "support/program.h"
#include "support/widget_factory.h"

namespace {

namespace ffi = computer::ffi;
using common::Json;

using test_support::kWidgetFactory;

// The panel's fill: a dark grey, a little lighter where the compositor blends in the bright
// window below it.
bool dark(const imaging::Image& picture, int x, int y) {
    const std::uint8_t* p = &picture.pixels[(std::size_t(y) * picture.width + x) * 3];
    const auto [low, high] = std::minmax({p[0], p[1], p[2]});
    return low >= 15 && high <= 75 && high - low <= 12;
}

// The status panel in `picture`: the rows that hold a long run of its dark fill (text never
// does), from the leftmost run's start to the rightmost run's end.
std::optional<ffi::Rect> panel_area(const imaging::Image& picture) {
    constexpr int kLongRun = 200;
    int left = picture.width, top = -1, right = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0, run = 0; x < picture.width; ++x) {
            run = dark(picture, x, y) ? run + 1 : 0;
            if (run < kLongRun) continue;
            if (top < 0) top = y;
            bottom = y;
            left = std::min(left, x - run + 1);
            right = std::max(right, x);
        }
    }
    if (top < 0) return std::nullopt;
    return ffi::Rect{double(left), double(top), double(right - left + 1), double(bottom - top + 1)};
}

imaging::Image decode(const std::string& bytes) {
    auto picture =
        imaging::decode_jpeg({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_TRUE(picture.has_value());
    return picture ? std::move(*picture) : imaging::Image();
}

imaging::Image whole_output() {
    const std::string shot = testing::TempDir() + "/wayland-output.jpg";
    auto ran = common::run_child(test_support::bin("nivra-wayland-screencapture"), {"-x", shot});
    EXPECT_TRUE(ran.has_value() && ran->exit_code == 0);
    std::ifstream file(shot, std::ios::binary);
    return decode(std::string((std::istreambuf_iterator<char>(file)), {}));
}

platform::wayland::SwayWindow app_window() {
    auto windows = platform::wayland::sway_windows();
    EXPECT_TRUE(windows.has_value());
    for (const auto& w : windows.value_or(std::vector<platform::wayland::SwayWindow>{}))
        if (w.app_id == "org.gtk.WidgetFactory" || w.app_id == kWidgetFactory) return w;
    return windows && !windows->empty() ? windows->front() : platform::wayland::SwayWindow{};
}

// A click by another client of the compositor, as the person's. The pointer is there first:
// the seat has one only from this client's first event on.
void click(ffi::Point at) {
    ffi::Cf source = ffi::event_source_new();
    ffi::post_event_hid(
        ffi::mouse_event_new(source.get(), ffi::EventType::mouse_moved, at, 0).get());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (auto type : {ffi::EventType::mouse_moved, ffi::EventType::left_mouse_down,
                      ffi::EventType::left_mouse_up}) {
        ffi::post_event_hid(ffi::mouse_event_new(source.get(), type, at, 0).get());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

class Overlay : public ::testing::Test {
  protected:
    Json state(bool screenshot, const std::string& turn = "t1") {
        return helper_.request({{"op", "tool"},
                                {"tool", "computer_get_state"},
                                {"session", session_},
                                {"turn", turn},
                                {"args", {{"app", kWidgetFactory}, {"screenshot", screenshot}}}});
    }

    test_support::HelperProcess helper_{{}};
    std::string session_ = "wayland-overlay-" + std::to_string(::getpid());
};

TEST_F(Overlay, PanelIsInTheOutputButNotInTheWindowsPictureAndStopRefusesTheTurn) {
    Json first = state(true);
    ASSERT_EQ(first["ok"], true) << first.dump().substr(0, 500);
    std::optional<ffi::Rect> panel;
    for (int i = 0; i < 40 && !(panel && panel->width > 300); ++i) {
        panel = panel_area(whole_output());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(panel && panel->width > 300) << "no status panel in the output";

    // Where the panel lies over the window, the window's picture shows the window.
    const platform::wayland::SwayWindow window = app_window();
    Json taken = state(true);
    ASSERT_EQ(taken["ok"], true) << taken.dump().substr(0, 500);
    auto bytes = common::base64_decode(taken["result"]["images"][0]["data"].get<std::string>());
    ASSERT_TRUE(bytes.has_value());
    const imaging::Image picture = decode(*bytes);
    const double scale = picture.width / window.content.width;
    const double left = std::max(panel->x, window.content.x);
    const double right = std::min(panel->x + panel->width, window.content.x + window.content.width);
    const double bottom =
        std::min(panel->y + panel->height, window.content.y + window.content.height);
    ASSERT_LT(left + 20, right) << "the panel does not lie over the window";
    int dark_pixels = 0, samples = 0;
    for (double y = std::max(panel->y, window.content.y) + 4; y < bottom - 4; y += 3) {
        for (double x = left + 4; x < right - 4; x += 3, ++samples)
            dark_pixels += dark(picture, int((x - window.content.x) * scale),
                                int((y - window.content.y) * scale));
    }
    ASSERT_GT(samples, 20);
    EXPECT_LT(dark_pixels, samples / 10) << dark_pixels << " of " << samples;

    // Stop, where the panel draws it: 62 x 28 at (328, 6) from its bottom left.
    const ffi::Point stop{panel->x + 328 + 31, panel->y + panel->height - 6 - 14};
    click(stop);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Json refused = state(false);
    ASSERT_EQ(refused["ok"], false) << refused.dump().substr(0, 300);
    EXPECT_EQ(refused["error"].get<std::string>().rfind("stopped_by_user:", 0), 0u)
        << refused.dump();
}

TEST_F(Overlay, GuardRefusesAForegroundClickWhileAnotherClientTypes) {
    Json first = state(false, "guard");
    ASSERT_EQ(first["ok"], true) << first.dump().substr(0, 500);
    // The compositor reports typing as resumed activity after it has seen the seat idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    test_support::Program typist({"/usr/bin/wtype", "-d", "120", std::string(90, 'x')});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Json clicked = helper_.request(
        {{"op", "tool"},
         {"tool", "computer_click"},
         {"session", session_},
         {"turn", "guard"},
         {"args", {{"app", kWidgetFactory}, {"element", 1}, {"foreground", true}}}});
    typist.kill();
    ASSERT_EQ(clicked["ok"], false) << clicked.dump().substr(0, 300);
    EXPECT_EQ(clicked["error"].get<std::string>().rfind("person_active:", 0), 0u) << clicked.dump();
}

}  // namespace
