// Which window the output alone can picture, and the order sway's tree gives the windows.
#include "platform/wayland/window_cover.h"

#include <gtest/gtest.h>

#include "common/json.h"

namespace {

using platform::wayland::SwayWindow;
using platform::wayland::uncovered_area;

SwayWindow window(std::uint32_t id, computer::ffi::Rect content) {
    SwayWindow w;
    w.id = id;
    w.content = content;
    return w;
}

TEST(WindowCover, AWindowIsPicturedOnlyWhenNothingInFrontOverlapsIt) {
    const std::vector<SwayWindow> windows = {
        window(1, {100, 100, 200, 100}),  // front (floating)
        window(2, {0, 0, 100, 100}),      // touches 1's corner only
        window(3, {250, 150, 300, 300}),  // under 1's bottom right corner
        window(4, {0, 0, 0, 0}),          // not mapped
    };
    struct Case {
        std::uint32_t id;
        const char* error;  // null when pictured
    } cases[] = {
        {1, nullptr},
        {2, nullptr},
        {3, "window 3 is covered by another window"},
        {4, "no window 4 on screen"},
        {9, "no window 9 on screen"},
    };
    for (const Case& c : cases) {
        auto area = uncovered_area(windows, c.id);
        if (c.error) {
            ASSERT_FALSE(area) << c.id;
            EXPECT_EQ(area.error().render(), c.error);
        } else {
            ASSERT_TRUE(area) << c.id << ": " << area.error().render();
            EXPECT_EQ(area->x, windows[c.id - 1].content.x);
        }
    }
}

TEST(SwayTree, VisibleWorkspacesOnlyFloatingFirstAndContentOnScreen) {
    const common::Json tree = common::Json::parse(R"({
      "nodes": [{"type": "output", "name": "HEADLESS-1", "current_workspace": "1", "nodes": [
        {"type": "workspace", "name": "1",
         "nodes": [
           {"id": 10, "pid": 100, "app_id": "a", "name": "Tiled", "focused": true,
            "rect": {"x": 0, "y": 0, "width": 800, "height": 600},
            "window_rect": {"x": 2, "y": 30, "width": 796, "height": 568}},
           {"id": 11, "pid": 101, "app_id": null, "name": "X",
            "window_properties": {"class": "XApp"},
            "rect": {"x": 800, "y": 0, "width": 800, "height": 600},
            "window_rect": {"x": 0, "y": 0, "width": 800, "height": 600}}],
         "floating_nodes": [
           {"id": 12, "pid": 102, "app_id": "f", "name": "Float",
            "rect": {"x": 50, "y": 60, "width": 100, "height": 100},
            "window_rect": {"x": 0, "y": 0, "width": 100, "height": 100}}]},
        {"type": "workspace", "name": "2", "nodes": [
           {"id": 13, "pid": 103, "app_id": "hidden", "name": "Elsewhere",
            "rect": {"x": 0, "y": 0, "width": 10, "height": 10},
            "window_rect": {"x": 0, "y": 0, "width": 10, "height": 10}}]}]}]})");
    const std::vector<SwayWindow> windows = platform::wayland::windows_of_tree(tree);
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0].id, 12u);
    EXPECT_EQ(windows[1].id, 10u);
    EXPECT_EQ(windows[2].id, 11u);
    EXPECT_EQ(windows[1].content.x, 2);
    EXPECT_EQ(windows[1].content.y, 30);
    EXPECT_EQ(windows[1].content.width, 796);
    EXPECT_EQ(windows[2].app_id, "XApp");
    EXPECT_TRUE(windows[1].focused);
}

}  // namespace
