// The helper's overlay on the X display: the status panel is an override-redirect window above
// the application, seen in a capture of the screen, and its Stop button pressed by the person
// refuses the session's next call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/child_process.h"
#include "computer/ffi/quartz.h"
#include "imaging/jpeg.h"
#include "platform/linux/x11_display.h"
#include "support/helper_process.h"
#include "support/program.h"
#include "x11_pictures.h"

namespace {

namespace ffi = computer::ffi;
using common::Json;
using platform::linux_desktop::XWindow;

void click(ffi::Point at) {
    ffi::Cf source = ffi::event_source_new();
    for (auto type : {ffi::EventType::mouse_moved, ffi::EventType::left_mouse_down,
                      ffi::EventType::left_mouse_up}) {
        ffi::post_event_hid(ffi::mouse_event_new(source.get(), type, at, 0).get());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

TEST(Overlay, StatusPanelIsOnScreenAndStopRefusesTheTurn) {
    test_support::HelperProcess helper({});
    // A Stop holds for its session and turn across helper processes: each run has its own.
    const std::string session = "overlay-" + std::to_string(::getpid());
    Json state =
        helper.request({{"op", "tool"},
                        {"tool", "computer_get_state"},
                        {"session", session},
                        {"turn", "t1"},
                        {"args", {{"app", "gtk3-widget-factory"}, {"screenshot", false}}}});
    ASSERT_EQ(state["ok"], true) << state.dump().substr(0, 500);

    std::optional<XWindow> panel = test_support::overlay_of(helper.program().pid());
    ASSERT_TRUE(panel.has_value()) << "no overlay window of the helper on screen";
    EXPECT_EQ(panel->layer, 25);  // above application windows, never in the app list

    // The panel in a capture of the whole screen: its dark fill where no text is.
    const std::string shot = testing::TempDir() + "/overlay-screen.jpg";
    auto ran = common::run_child(test_support::bin("nivra-x11-screencapture"), {"-x", shot});
    ASSERT_TRUE(ran.has_value());
    std::ifstream file(shot, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    auto picture = imaging::decode_jpeg(bytes);
    ASSERT_TRUE(picture.has_value());
    const int x = int(panel->bounds.x) + 4, y = int(panel->bounds.y) + 4;
    const std::uint8_t* pixel = &picture->pixels[(std::size_t(y) * picture->width + x) * 3];
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], 31, 12) << "channel " << c;

    // Stop, where the panel draws it: 62 x 28 at (328, 6) from its bottom left.
    click({panel->bounds.x + 328 + 31, panel->bounds.y + panel->bounds.height - 6 - 14});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Json refused =
        helper.request({{"op", "tool"},
                        {"tool", "computer_get_state"},
                        {"session", session},
                        {"turn", "t1"},
                        {"args", {{"app", "gtk3-widget-factory"}, {"screenshot", false}}}});
    ASSERT_EQ(refused["ok"], false) << refused.dump().substr(0, 300);
    EXPECT_EQ(refused["error"].get<std::string>().rfind("stopped_by_user:", 0), 0u)
        << refused.dump();
}

}  // namespace
