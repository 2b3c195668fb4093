// computer_scroll and computer_drag against a desktop: where the events landed, in which
// mode, and what the guard and activation saw.
#include <gtest/gtest.h>

#include "tool_desktop.h"

namespace computer::mac {
namespace {

using tool_testing::Json;
using tool_testing::kEditor;
using Strings = std::vector<std::string>;

class PointerTools : public tool_testing::ToolsOnDesktop {};

// The sentence repeats the amount after its 32-bit conversion, while the event carries a limited
// number of lines, so the two are checked separately.
TEST_F(PointerTools, AScrollWithoutTargetLandsAtTheWindowsCentreAndReportsTheAmountAsked) {
    struct Case {
        Json args;
        std::string sentence;
        Json lines;
    };
    // `lines` is vertical first, then horizontal; up and left are positive, down and right
    // negative. The number sent stays within 1 to 50: 0 and -4 both send one line, and 70 sends
    // 50. The sign of the amount does not turn the direction round, as "left" with -4 still gives
    // +1.
    const std::vector<Case> cases = {
        {Json::object(), "scrolled down 3", {-3, 0}},
        {{{"amount", 0}}, "scrolled down 0", {-1, 0}},
        {{{"amount", 2.5}}, "scrolled down 3", {-3, 0}},
        {{{"direction", "up"}, {"amount", 70}}, "scrolled up 70", {50, 0}},
        {{{"direction", "left"}, {"amount", -4}}, "scrolled left -4", {0, 1}},
        {{{"direction", "right"}, {"amount", 4294967298LL}}, "scrolled right 2", {0, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        common::Result<std::string> done = run("computer_scroll", c.args);
        ASSERT_TRUE(done) << done.error().render();
        EXPECT_EQ(*done, c.sentence);
        const std::vector<Json> sent = events();
        ASSERT_EQ(sent.size(), 1u);
        const Json& e = sent[0];
        EXPECT_EQ(e["type"], "scroll_wheel");
        EXPECT_EQ(e["mode"], "pid");
        EXPECT_EQ(e["pid"], kEditor);
        // The centre is half the size added to the origin: 100 + 800 / 2 = 500 across and 100 +
        // 600 / 2 = 400 down.
        EXPECT_EQ(e["x"], 500);  // window (100, 100, 800, 600)
        EXPECT_EQ(e["y"], 400);
        EXPECT_EQ(e["lines"], c.lines);
    }
    // Background scrolls are posted to the process, so none of the cases may ask the guard.
    EXPECT_EQ(guard_calls_, 0);
}

TEST_F(PointerTools, AScrollAtAnElementOrPointLandsThere) {
    common::Result<std::string> at_element =
        run("computer_scroll", {{"element", number_of("notes")}});
    ASSERT_TRUE(at_element) << at_element.error().render();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0]["x"], 270);
    EXPECT_EQ(events()[0]["y"], 392);

    // At one pixel per point the screenshot's coordinates need no scaling, only the window's
    // origin (100, 100) added: (10, 20) lands at (110, 120).
    with_screenshot_at_one_pixel_per_point();
    common::Result<std::string> at_point = run("computer_scroll", {{"x", 10}, {"y", 20}});
    ASSERT_TRUE(at_point) << at_point.error().render();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0]["x"], 110);
    EXPECT_EQ(events()[0]["y"], 120);

    // An `x` of any type asks for a target, so it is not the window's centre.
    common::Result<std::string> half = run("computer_scroll", {{"x", "10"}});
    ASSERT_FALSE(half);
    EXPECT_EQ(half.error().render(), "pass either `element` or both `x` and `y`");
}

// The result sentence is the same as in the background, so only the event mode, the guard count
// and the activation show which path ran.
TEST_F(PointerTools, AForegroundScrollPassesTheGuardAndActivatesFirst) {
    common::Result<std::string> done = run("computer_scroll", {{"foreground", true}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "scrolled down 3");
    EXPECT_EQ(guard_calls_, 1);
    EXPECT_EQ(activations_, (Strings{"Editor"}));
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0]["mode"], "hid");
}

TEST_F(PointerTools, AScrollFailsWithoutStateOrWithAnUnknownDirection) {
    // The direction is tried while a state still exists, so that the refusal can only come from
    // the direction.
    common::Result<std::string> bad = run("computer_scroll", {{"direction", "sideways"}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().render(), "direction must be up, down, left or right, not `sideways`");

    // Dropping the stored states leaves the scroll no window to aim at, even though its arguments
    // are valid.
    store_.states.clear();
    common::Result<std::string> no_state = run("computer_scroll", Json::object());
    ASSERT_FALSE(no_state);
    EXPECT_EQ(no_state.error().render(), "call computer_get_state first");
    EXPECT_TRUE(events().empty());
}

// The call passes `foreground` as false on purpose: a drag ignores it and still goes through the
// guard, the activation and the HID tap.
TEST_F(PointerTools, ADragAlwaysRunsInTheForegroundBetweenItsEnds) {
    with_screenshot_at_one_pixel_per_point();
    common::Result<std::string> done =
        run("computer_drag", {{"from", {{"element", number_of("volume")}}},
                              {"to", {{"x", 300}, {"y", 210}}},
                              {"foreground", false}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "dragged (foreground: dragging moves the real pointer)");
    EXPECT_EQ(guard_calls_, 1);
    EXPECT_EQ(activations_, (Strings{"Editor"}));
    const std::vector<Json> sent = events();
    // Only the first and last events are pinned down. The number of moves in between is left open,
    // so a change to the drag's steps does not break the test.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front()["type"], "mouse_moved");
    // The start is the slider's centre, 120 + 200 / 2 = 220 and 300 + 20 / 2 = 310.
    EXPECT_EQ(sent.front()["x"], 220);  // the slider at (120, 300, 200, 20)
    EXPECT_EQ(sent.front()["y"], 310);
    EXPECT_EQ(sent.back()["type"], "left_mouse_up");
    // The end is a screenshot point moved by the window's origin: 300 + 100 = 400 and 210 + 100 =
    // 310.
    EXPECT_EQ(sent.back()["x"], 400);
    EXPECT_EQ(sent.back()["y"], 310);
    for (const Json& e : sent) EXPECT_EQ(e["mode"], "hid");
}

TEST_F(PointerTools, ADragWithAMissingOrBadEndDoesNothing) {
    struct Case {
        Json args;
        std::string error;
    };
    // Each error names the end at fault. In the last case `from` is given properly and only `to`
    // is stale, which shows that both ends are resolved before the first event is sent.
    const std::vector<Case> cases = {
        {{{"to", {{"element", 1}}}}, "`from` is required"},
        {{{"from", {{"element", 1}}}}, "`to` is required"},
        {{{"from", {{"x", "a"}}}, {"to", {{"element", 1}}}},
         "`from`: pass either `element` or both `x` and `y`"},
        {{{"from", {{"element", 1}}}, {"to", {{"element", 500}}}},
         "`to`: stale_state: element 500 is not in state s1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        common::Result<std::string> done = run("computer_drag", c.args);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().render(), c.error);
        EXPECT_TRUE(events().empty());
    }
    // A bad end must be found before the guard is asked and the app is brought forward; otherwise
    // a refused drag would still disturb the desktop.
    EXPECT_EQ(guard_calls_, 0);
    EXPECT_TRUE(activations_.empty());
}

}  // namespace
}  // namespace computer::mac
