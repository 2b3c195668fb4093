// The helper's wire on headless sway, driving the GTK 3 widget factory as an agent would: the
// application listed, its tree with frames on screen, a picture of its window, a background
// click through the accessibility action read back, and a foreground click and typing through
// the virtual devices read back in a fresh state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/base64.h"
#include "computer/mac/screenshot_jpeg_size.h"
#include "platform/wayland/sway_ipc.h"
#include "support/helper_process.h"
#include "support/widget_factory.h"

namespace {

using common::Json;

using test_support::kWidgetFactory;

// The number of the first line of `tree` that starts (after its indent) with `start`; 0 when
// there is none.
int element(const std::string& tree, const std::string& start) {
    std::size_t at = 0;
    while (at < tree.size()) {
        std::size_t end = tree.find('\n', at);
        if (end == std::string::npos) end = tree.size();
        std::string line = tree.substr(at, end - at);
        at = end + 1;
        std::size_t text = line.find_first_not_of(' ');
        if (text == std::string::npos || line.compare(text, start.size(), start) != 0) continue;
        return std::stoi(line.substr(line.rfind('[') + 1));
    }
    return 0;
}

std::size_t count(const std::string& tree, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = tree.find(what); at != std::string::npos; at = tree.find(what, at + 1))
        ++n;
    return n;
}

class WaylandWire : public ::testing::Test {
  protected:
    Json tool(const std::string& name, Json args) {
        args["app"] = kWidgetFactory;
        return helper_.request(
            {{"op", "tool"}, {"tool", name}, {"session", session_}, {"args", std::move(args)}});
    }
    std::string tree() {
        Json state = helper_.get_state({{"app", kWidgetFactory}, {"screenshot", false}}, session_);
        return state.is_object() ? state["tree"].get<std::string>() : state.dump();
    }

    test_support::HelperProcess helper_{{}};
    std::string session_ = "wayland-" + std::to_string(::getpid());
};

TEST_F(WaylandWire, ListsTheApplicationWithItsWindowsProcess) {
    Json answer = helper_.request({{"op", "list_apps"}});
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    auto windows = platform::wayland::sway_windows();
    ASSERT_TRUE(windows && !windows->empty());
    bool found = false;
    for (const Json& app : answer["result"]["apps"])
        found = found || app.value("pid", 0) == windows->front().pid;
    EXPECT_TRUE(found) << answer.dump().substr(0, 1000);
}

TEST_F(WaylandWire, StateHasTheTreeAndAPictureOfTheWindowsSize) {
    Json state = helper_.get_state({{"app", kWidgetFactory}, {"screenshot", true}}, session_);
    ASSERT_TRUE(state.is_object()) << state.dump();
    const std::string tree = state["tree"].get<std::string>();
    EXPECT_NE(element(tree, "checkbox \"checkbutton\""), 0) << tree;
    ASSERT_TRUE(state.contains("images")) << state.dump().substr(0, 2000);
    auto bytes = common::base64_decode(state["images"][0]["data"].get<std::string>());
    ASSERT_TRUE(bytes.has_value());
    auto size = computer::mac::jpeg_size(
        {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    ASSERT_TRUE(size.has_value());
    auto windows = platform::wayland::sway_windows();
    ASSERT_TRUE(windows && !windows->empty());
    // The picture is the window, scaled down as the helper scales every picture: its shape.
    const double window_ratio = windows->front().content.width / windows->front().content.height;
    EXPECT_NEAR(double(size->width) / size->height, window_ratio, 0.02);
}

TEST_F(WaylandWire, BackgroundClickChecksTheBoxThroughItsAction) {
    const std::string before = tree();
    const int box = element(before, "checkbox \"checkbutton\" [");
    ASSERT_NE(box, 0) << before;
    Json clicked = tool("computer_click", {{"element", box}});
    ASSERT_EQ(clicked["ok"], true) << clicked.dump().substr(0, 400);
    const std::string after = tree();
    EXPECT_EQ(count(after, "checkbox \"checkbutton\" checked ["),
              count(before, "checkbox \"checkbutton\" checked [") + 1)
        << after;
    tool("computer_click", {{"element", element(after, "checkbox \"checkbutton\" checked [")}});
}

TEST_F(WaylandWire, ForegroundClickAndTypingReachTheEntry) {
    const int entry = element(tree(), "textfield value=\"entry\" [");
    ASSERT_NE(entry, 0) << tree();
    Json clicked = tool("computer_click", {{"element", entry}, {"foreground", true}});
    ASSERT_EQ(clicked["ok"], true) << clicked.dump().substr(0, 400);
    Json select = tool("computer_key", {{"key", "cmd+a"}, {"foreground", true}});
    ASSERT_EQ(select["ok"], true) << select.dump().substr(0, 400);
    Json typed = tool("computer_type", {{"text", "Hi way"}, {"foreground", true}});
    ASSERT_EQ(typed["ok"], true) << typed.dump().substr(0, 400);
    const std::string after = tree();
    EXPECT_NE(element(after, "textfield value=\"Hi way\" ["), 0) << after;
}

}  // namespace
