// computer_click against a desktop: which path ran (an accessibility action, a selection,
// posted events or a foreground click) is read from the desktop's log, beside the sentence
// the agent gets.
#include <gtest/gtest.h>

#include "tool_desktop.h"

namespace computer::mac {
namespace {

using tool_testing::Json;
using tool_testing::kEditor;
using Strings = std::vector<std::string>;

// Ends the sentence of clicks posted in the background, where success cannot be told from the
// posting alone; foreground clicks go without it.
constexpr const char* kHint = "; if nothing changed, retry with foreground: true";

class ClickTool : public tool_testing::ToolsOnDesktop {};

// The empty event list proves that the status "saved" came from the accessibility action. The
// guard and activation counters show that this path neither waits for the person nor changes the
// front application.
TEST_F(ClickTool, ABackgroundLeftClickPressesTheElementWithoutAnyEvent) {
    common::Result<std::string> done = run("computer_click", {{"element", number_of("save")}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "performed AXPress on");
    EXPECT_EQ(actions(), (Strings{"AXPress Save"}));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(status(), "saved");
    EXPECT_EQ(guard_calls_, 0);
    EXPECT_TRUE(activations_.empty());
}

TEST_F(ClickTool, CountsAboveOneArePostedAsClicksAndReportedAsAsked) {
    struct Case {
        Json args;
        std::string times;
        std::size_t events;
    };
    // Each click posted is a down and an up, so x2 gives 4 events. Five clicks give 6 events, as
    // posting stops at three clicks, yet the sentence still says x5. A count of the wrong type
    // leaves the decision to double, and count wins over clicks when both are given.
    const std::vector<Case> cases = {
        {{{"count", 2}}, " x2", 4},
        {{{"clicks", 3}}, " x3", 6},
        {{{"count", "2"}, {"double", true}}, " x2", 4},
        {{{"double", true}}, " x2", 4},
        {{{"count", 5}}, " x5", 6},
        {{{"count", 2}, {"clicks", 3}}, " x2", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        Json args = c.args;
        // The element number is known only once the fixture has captured the desktop, so it is
        // added to a copy of the row's arguments.
        args["element"] = number_of("save");
        common::Result<std::string> done = run("computer_click", args);
        ASSERT_TRUE(done) << done.error().render();
        EXPECT_EQ(*done,
                  "background left click" + c.times + " at (480, 152) screen points" + kHint);
        EXPECT_TRUE(actions().empty());
        // The size matches only if events() covers the latest run alone; a log that kept growing
        // would hold 4 + 6 = 10 events after the second row.
        ASSERT_EQ(events().size(), c.events);
        for (const Json& e : events()) {
            // Events go to the application's process, not through the shared input tap, which is
            // what makes this a background click.
            EXPECT_EQ(e["mode"], "pid");
            EXPECT_EQ(e["pid"], kEditor);
        }
    }
}

// A left click must not fall back to opening a menu just because that is the one action on offer;
// it is posted as a plain down and up instead.
TEST_F(ClickTool, AButtonOfferingOnlyShowMenuIsNotPressedByALeftClick) {
    common::Result<std::string> done = run("computer_click", {{"element", number_of("options")}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, std::string("background left click at (580, 152) screen points") + kHint);
    EXPECT_TRUE(actions().empty());
    EXPECT_EQ(event_types(), (Strings{"left_mouse_down", "left_mouse_up"}));
}

// The same request takes two paths, depending on the element: "options" offers AXShowMenu, so no
// event is needed, while "save" does not and gets posted right button events at its centre.
TEST_F(ClickTool, RightClicksShowTheMenuWhereOfferedAndArePostedElsewhere) {
    common::Result<std::string> menu =
        run("computer_click", {{"element", number_of("options")}, {"button", "right"}});
    ASSERT_TRUE(menu) << menu.error().render();
    EXPECT_EQ(*menu, "performed AXShowMenu on");
    EXPECT_EQ(actions(), (Strings{"AXShowMenu Options"}));
    EXPECT_TRUE(events().empty());

    common::Result<std::string> posted =
        run("computer_click", {{"element", number_of("save")}, {"button", "right"}});
    ASSERT_TRUE(posted) << posted.error().render();
    EXPECT_EQ(*posted, std::string("background right click at (480, 152) screen points") + kHint);
    EXPECT_TRUE(actions().empty());
    EXPECT_EQ(event_types(), (Strings{"right_mouse_down", "right_mouse_up"}));
}

// Between pressing and posting there is a third path: writing AXSelected. It is reported as
// "selected" with no hint, because the value was read back.
TEST_F(ClickTool, AnElementThatCannotBePressedIsSelectedAndReadBack) {
    common::Result<std::string> done = run("computer_click", {{"element", number_of("row")}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "selected");
    EXPECT_EQ(writes(), (Strings{"AXSelected"}));
    EXPECT_TRUE(actions().empty());
    EXPECT_TRUE(events().empty());
    // Reads the attribute from the desktop again, independently of the tool's own read-back, so
    // the sentence is not the only evidence.
    ffi::AxResult<ffi::Cf> selected = ffi::ax_copy_attribute(element("row").get(), "AXSelected");
    ASSERT_TRUE(selected);
    EXPECT_EQ(ffi::cf_bool(*selected), true);
    // The read-back waits for the application to have applied it.
    const Strings trace = clock_.trace();
    // Looks for the wait anywhere in the trace, so other waits before or after it do not break the
    // test.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "80ms"), trace.end());
}

TEST_F(ClickTool, AtAPointTheNearestAncestorThatHandlesTheClickIsNamedByItsRole) {
    with_screenshot_at_one_pixel_per_point();
    // The card's label (at 130, 230 in the window at 100, 100) has no action; the card has.
    common::Result<std::string> done = run("computer_click", {{"x", 40}, {"y", 140}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "performed AXPress on the button at that point");
    EXPECT_EQ(actions(), (Strings{"AXPress Card"}));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(status(), "card");
}

TEST_F(ClickTool, AtAPointThatNothingHandlesTheClickIsPosted) {
    with_screenshot_at_one_pixel_per_point();
    // The pixel (600, 500) plus the window origin (100, 100) is (700, 600). No element there or
    // above it takes the click, so the events carry those screen coordinates.
    common::Result<std::string> done = run("computer_click", {{"x", 600}, {"y", 500}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, std::string("background left click at (700, 600) screen points") + kHint);
    EXPECT_TRUE(actions().empty());
    EXPECT_EQ(event_types(), (Strings{"left_mouse_down", "left_mouse_up"}));
    EXPECT_EQ(events()[0]["x"], 700);
    EXPECT_EQ(events()[0]["y"], 600);
}

TEST_F(ClickTool, AForegroundClickWaitsForTheGuardActivatesAndClicksAtTheHidTap) {
    // Another application is put in front first, so that the click reaches the editor only if
    // activation really takes place; the flag below makes the fixture's activation bring it there.
    desktop_.verb({{"op", "front"}, {"bundle_id", "com.example.browser"}});
    activate_brings_to_front_ = true;
    common::Result<std::string> done =
        run("computer_click", {{"element", number_of("save")}, {"foreground", true}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "foreground left click at (480, 152) screen points");
    EXPECT_EQ(guard_calls_, 1);
    EXPECT_EQ(activations_, (Strings{"Editor"}));
    // Activation is handed the captured window, so that window is raised.
    EXPECT_TRUE(
        ffi::cf_equal(activated_window_.get(), lookup_state(store_, context_)->window.get()));
    // The pointer is moved to the place before the button goes down, a step that the background
    // path leaves out. The save button could be pressed by an action, but asking for the
    // foreground skips that.
    EXPECT_EQ(event_types(), (Strings{"mouse_moved", "left_mouse_down", "left_mouse_up"}));
    for (const Json& e : events()) EXPECT_EQ(e["mode"], "hid");
    EXPECT_TRUE(actions().empty());
    EXPECT_EQ(status(), "saved");
    EXPECT_FALSE(state_.front_lost());
}

TEST_F(ClickTool, AGuardRefusalEndsAForegroundClickBeforeActivationOrInput) {
    // The fixture's guard answers with this text, and the tool must return it unchanged. The empty
    // lists below show that the guard is asked before activation and input, so a refusal leaves
    // the desktop as it was.
    guard_refusal_ = "person_active: the person is using this Mac";
    common::Result<std::string> done =
        run("computer_click", {{"element", number_of("save")}, {"foreground", true}});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().render(), "person_active: the person is using this Mac");
    EXPECT_TRUE(activations_.empty());
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(actions().empty());
}

TEST_F(ClickTool, AnElementGoneBeforeTheClickIsAStaleState) {
    // The number is looked up while the application still runs. After the quit the stored state
    // still contains the element, so the error says that it is gone, not that the number is
    // unknown.
    const std::uint64_t save = number_of("save");
    desktop_.verb({{"op", "quit"}, {"pid", kEditor}});
    common::Result<std::string> done = run("computer_click", {{"element", save}});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().render(), "stale_state: the element is gone");
    EXPECT_TRUE(events().empty());
}

TEST_F(ClickTool, TargetFailuresAreTheToolsFailures) {
    struct Case {
        Json args;
        std::string error;
    };
    // The fixture's state has no screenshot unless a test asks for one, which is why a complete
    // pair of coordinates fails here. Its identifier is s1, the first from a new store.
    const std::vector<Case> cases = {
        {{{"element", 1}, {"x", 10}}, "pass either `element` or both `x` and `y`"},
        {{{"x", 10}}, "pass either `element` or both `x` and `y`"},
        {{{"x", 10}, {"y", 10}},
         "coordinates need a screenshot; call computer_get_state with screenshot: true"},
        {{{"element", 999}}, "stale_state: element 999 is not in state s1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        common::Result<std::string> done = run("computer_click", c.args);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().render(), c.error);
        EXPECT_TRUE(events().empty());
    }
    // The element could be pressed, so the empty lists show that the button name is checked before
    // anything is done to it.
    common::Result<std::string> bad_button =
        run("computer_click", {{"element", number_of("save")}, {"button", "fourth"}});
    ASSERT_FALSE(bad_button);
    EXPECT_EQ(bad_button.error().render(), "button must be left, right or middle, not `fourth`");
    EXPECT_TRUE(actions().empty());
    EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace computer::mac
