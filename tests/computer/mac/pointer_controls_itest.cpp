// Clicks, drags and the wheel on controls as a Mac handles them, driven through the input
// library against a desktop (tests/scenes/pointer.json) and read back through
// the accessibility tree as a capture walks it: a press happens on mouse-up inside the
// pressed element, a drag moves a slider or a list's content, the wheel scrolls the list
// under the pointer within the ends of its content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/clock.h"
#include "common/json.h"
#include "computer/mac/get_state.h"
#include "computer/mac/pointer_input.h"
#include "input_desktop.h"

namespace computer::mac {
namespace {

using common::Json;

constexpr pid_t kMixer = 601;
const AppInfo kMixerApp{
    .name = "Mixer", .bundle_id = "com.example.mixer", .aliases = {}, .pid = kMixer};

constexpr ffi::Point kPlay{170, 145};
constexpr ffi::Point kKnob{220, 230};  // the volume slider's knob, at 50 of 0 ... 100
constexpr ffi::Point kList{550, 300};

class PointerOnControls : public ::testing::Test {
  protected:
    // The window's tree text as a capture walks it.
    std::string tree() {
        GetStateRequest request;
        request.screenshot = false;
        common::Result<Json> state = get_state(store_, context_, request);
        if (!state) return "<" + state.error().render() + ">";
        return (*state)["tree"].get<std::string>();
    }
    // Which of the list's rows the walk sees.
    std::vector<int> rows_seen() {
        std::string text = tree();
        std::vector<int> rows;
        for (int n = 1; n <= 20; ++n)
            if (text.find("\"Row " + std::to_string(n) + "\"") != std::string::npos)
                rows.push_back(n);
        return rows;
    }
    std::vector<Json> scrolled() { return desktop_.log_of("scrolled", mark_); }
    std::string status() {
        for (const Json& e : desktop_.log_of("set", mark_))
            if (e["attribute"] == "AXValue" && e["value"] == "played") return "played";
        return "";
    }

    test_support::ServedDesktop desktop_{NIVRA_SOURCE_DIR "/tests/scenes/pointer.json"};
    std::uint64_t mark_ = desktop_.log_mark();
    common::ManualClock clock_;
    InputState state_;
    InputContext input_{clock_, state_};
    StateStore store_;
    TargetContext context_{"s", kMixerApp};
};

std::vector<int> range(int from, int to) {
    std::vector<int> out;
    for (int n = from; n <= to; ++n) out.push_back(n);
    return out;
}

TEST_F(PointerOnControls, AButtonActsOnMouseUpInsideItSoADragOffItPressesNothing) {
    ASSERT_TRUE(drag_between(kMixer, kPlay, {300, 450}, input_));
    EXPECT_TRUE(desktop_.log_of("clicked", mark_).empty());
    EXPECT_EQ(status(), "");
    EXPECT_EQ(tree().find("\"played\""), std::string::npos);

    // Down and up inside the button, even after moving within it, press it once.
    ASSERT_TRUE(drag_between(kMixer, kPlay, {210, 155}, input_));
    EXPECT_EQ(desktop_.log_of("clicked", mark_).size(), 1u);
    EXPECT_EQ(status(), "played");
}

TEST_F(PointerOnControls, ADragFromTheSlidersKnobSetsItsValue) {
    ASSERT_NE(tree().find("slider \"Volume\" value=\"50\""), std::string::npos);
    ASSERT_TRUE(drag_between(kMixer, kKnob, {270, 236}, input_));
    EXPECT_NE(tree().find("slider \"Volume\" value=\"75\""), std::string::npos) << tree();
    std::vector<Json> values;
    for (const Json& e : desktop_.log_of("set", mark_))
        if (e["attribute"] == "AXValue") values.push_back(e);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back()["by"], "drag");
    EXPECT_EQ(values.back()["value"], 75);

    // Past the end of the track the value stops at the maximum.
    ASSERT_TRUE(drag_between(kMixer, {270, 230}, {390, 230}, input_));
    EXPECT_NE(tree().find("slider \"Volume\" value=\"100\""), std::string::npos) << tree();
}

TEST_F(PointerOnControls, TheWheelScrollsTheListUnderThePointerWithinItsContent) {
    ASSERT_EQ(rows_seen(), range(1, 17));
    ASSERT_TRUE(scroll_at(kMixer, "down", 3, true, kList, input_));
    EXPECT_EQ(rows_seen(), range(2, 18));  // row 1 left the window at the top, 18 came in
    ASSERT_EQ(scrolled().size(), 1u);
    EXPECT_EQ(scrolled()[0]["by"], Json::array({0.0, -30.0}));

    // To the end and no further: row 20's bottom stops at the list's bottom.
    mark_ = desktop_.log_mark();
    ASSERT_TRUE(scroll_at(kMixer, "down", 100, false, kList, input_));
    ASSERT_EQ(scrolled().size(), 1u);
    EXPECT_EQ(scrolled()[0]["by"], Json::array({0.0, -65.0}));
    EXPECT_EQ(rows_seen(), range(4, 20));

    // Back to the start, where scrolling further up and sideways moves nothing.
    mark_ = desktop_.log_mark();
    ASSERT_TRUE(scroll_at(kMixer, "up", 50, true, kList, input_));
    ASSERT_TRUE(scroll_at(kMixer, "up", 1, true, kList, input_));
    ASSERT_TRUE(scroll_at(kMixer, "left", 5, true, kList, input_));
    ASSERT_EQ(scrolled().size(), 1u);
    EXPECT_EQ(scrolled()[0]["by"], Json::array({0.0, 95.0}));
    EXPECT_EQ(rows_seen(), range(1, 17));

    // Over the rest of the window the wheel scrolls nothing.
    mark_ = desktop_.log_mark();
    ASSERT_TRUE(scroll_at(kMixer, "down", 3, true, {250, 450}, input_));
    EXPECT_TRUE(scrolled().empty());
}

TEST_F(PointerOnControls, ADragInsideTheListMovesItsContentWithThePointer) {
    ASSERT_TRUE(drag_between(kMixer, {550, 400}, {550, 340}, input_));
    double moved = 0;
    for (const Json& e : scrolled()) moved += e["by"][1].get<double>();
    EXPECT_DOUBLE_EQ(moved, -60);
    EXPECT_EQ(rows_seen(), range(3, 19));
}

TEST_F(PointerOnControls, ADoubleClickSendsClickStateTwoAndSelectsTheFieldsText) {
    ASSERT_TRUE(click_at(kMixer, "left", 2, true, {220, 282}, input_));
    std::vector<std::int64_t> states;
    for (const Json& e : desktop_.log_of("event", mark_))
        if (e.contains("click_state")) states.push_back(e["click_state"].get<std::int64_t>());
    EXPECT_EQ(states, (std::vector<std::int64_t>{1, 1, 2, 2}));
    EXPECT_EQ(desktop_.log_of("select_all", mark_).size(), 1u);
    EXPECT_EQ(input_testing::focused_value(kMixer), "hello world");
    ffi::Cf app = ffi::ax_application_element(kMixer);
    ffi::AxResult<ffi::Cf> field = ffi::ax_copy_attribute(app.get(), "AXFocusedUIElement");
    ASSERT_TRUE(field);
    EXPECT_EQ(ffi::copy_string_attr(field->get(), "AXSelectedText"), "hello world");
}

}  // namespace
}  // namespace computer::mac
