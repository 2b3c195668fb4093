// The action and keyboard tools against elements that let them down (faults put on one
// element of scenes/tools.json through the desktop's `fault` verb): gone at the moment of
// the action, refusing calls with an error while the rest of the application works, ignoring
// writes, refusing the focus, or taking an action and doing nothing. The log shows which path
// each tool took and that nothing else ran.
#include <gtest/gtest.h>

#include "tool_desktop.h"

namespace computer::mac {
namespace {

using tool_testing::Json;
using tool_testing::kEditor;
using Strings = std::vector<std::string>;

// Shows how the tools choose between accessibility and posted events when one element misbehaves.
// A test puts a fault on an element, runs a tool, and compares its answer with the log of that
// run: faults met, actions, writes and events. A click whose press is refused, or whose selection
// write does not take, falls back to posted mouse events, but a vanished element ends the call at
// once. `computer_action` and `computer_set_value` have no such fallback in these tests: they
// report the error, or report success even when nothing changed.
constexpr const char* kHint = "; if nothing changed, retry with foreground: true";

class Faults : public tool_testing::ToolsOnDesktop {
  protected:
    // The fault is put on the live element, so the state captured in SetUp stays usable and needs
    // no new capture.
    void fault(const std::string& identifier, const Json& faults) {
        desktop_.verb(
            {{"op", "fault"}, {"pid", kEditor}, {"identifier", identifier}, {"faults", faults}});
    }
    // The error codes logged during the last run, in order. An empty list means that run met no
    // failing call.
    std::vector<std::int64_t> fault_codes() {
        std::vector<std::int64_t> out;
        for (const Json& f : logged("fault")) out.push_back(f["code"].get<std::int64_t>());
        return out;
    }
};

TEST_F(Faults, AnElementGoneAsItIsPressedIsAStaleStateWithoutEvents) {
    fault("save", {{"vanish_on_perform", true}});
    common::Result<std::string> done = run("computer_click", {{"element", number_of("save")}});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().render(), "stale_state: the element is gone");
    // This code stops the click. The two codes in the tests below lead to a posted click instead,
    // which here would have no element left to land on.
    EXPECT_EQ(fault_codes(), (std::vector<std::int64_t>{-25202}));
    EXPECT_TRUE(actions().empty());
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(status(), "ready");
}

TEST_F(Faults, ACallRefusedAsUntrustedFallsBackToAPostedClick) {
    // Limiting the fault to `act` leaves attribute reads alone, so `number_of` can still find the
    // button by its identifier.
    fault("save", {{"error", -25211}, {"calls", {"act"}}});
    common::Result<std::string> clicked = run("computer_click", {{"element", number_of("save")}});
    ASSERT_TRUE(clicked) << clicked.error().render();
    EXPECT_EQ(*clicked, std::string("background left click at (480, 152) screen points") + kHint);
    EXPECT_EQ(event_types(), (Strings{"left_mouse_down", "left_mouse_up"}));
    EXPECT_EQ(status(), "saved");  // the application took the posted click

    // The same fault, but a named action is not replaced by a click: the platform's error becomes
    // the tool's own.
    common::Result<std::string> action =
        run("computer_action", {{"element", number_of("save")}, {"action", "AXPress"}});
    ASSERT_FALSE(action);
    EXPECT_EQ(action.error().render(), ffi::ax_error_message(-25211));
    // A single entry, because `run` moved the mark past the click's failure and the action was
    // tried once.
    EXPECT_EQ(fault_codes(), (std::vector<std::int64_t>{-25211}));
    EXPECT_TRUE(events().empty());
}

TEST_F(Faults, OneCallThatCannotCompleteLeavesTheRestOfTheApplicationWorking) {
    // `times` lets the fault strike once. The first press uses it up, so a later press on the same
    // button can succeed.
    fault("save", {{"error", -25204}, {"calls", {"act"}}, {"times", 1}});
    common::Result<std::string> first = run("computer_click", {{"element", number_of("save")}});
    ASSERT_TRUE(first) << first.error().render();
    EXPECT_EQ(*first, std::string("background left click at (480, 152) screen points") + kHint);
    EXPECT_EQ(fault_codes(), (std::vector<std::int64_t>{-25204}));

    // A different element is tried next, to show that one failed call does not make the tool give
    // up on the application.
    common::Result<std::string> other =
        run("computer_action", {{"element", number_of("volume")}, {"action", "AXIncrement"}});
    ASSERT_TRUE(other) << other.error().render();
    common::Result<std::string> again = run("computer_click", {{"element", number_of("save")}});
    ASSERT_TRUE(again) << again.error().render();
    EXPECT_EQ(*again, "performed AXPress on");
    // Covers the last click alone: the fault was spent and no posted event was needed.
    EXPECT_TRUE(fault_codes().empty());
    EXPECT_TRUE(events().empty());
}

TEST_F(Faults, AValueWriteTheElementIgnoresLeavesTheValueForTheReadBackToSee) {
    fault("volume", {{"ignores_writes", true}});
    common::Result<std::string> done =
        run("computer_set_value", {{"element", number_of("volume")}, {"value", 42}});
    ASSERT_TRUE(done) << done.error().render();
    // The tool reports that the write was accepted, not that the value changed. The caller learns
    // the difference by reading back: asked for 42, the slider stays at 5.
    EXPECT_EQ(*done, "set the value");
    const std::vector<Json> sets = logged("set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]["ignored"], true);
    EXPECT_EQ(sets[0]["before"], 5.0);
    EXPECT_EQ(sets[0]["after"], 5.0);
    ffi::AxResult<ffi::Cf> value = ffi::ax_copy_attribute(element("volume").get(), "AXValue");
    ASSERT_TRUE(value);
    EXPECT_EQ(ffi::cf_number_double(value->get()), 5.0);
}

TEST_F(Faults, ARowIgnoringItsSelectionWriteIsClickedWithPostedEventsInstead) {
    fault("row", {{"ignores_writes", true}});
    common::Result<std::string> done = run("computer_click", {{"element", number_of("row")}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, std::string("background left click at (270, 350) screen points") + kHint);
    // Selecting a row starts with this write. An ignored write brings no error, as with the slider
    // above, so the click has to notice that the row is still unselected before it turns to
    // events.
    EXPECT_EQ(writes(), (Strings{"AXSelected"}));
    EXPECT_EQ(event_types(), (Strings{"left_mouse_down", "left_mouse_up"}));
    ffi::AxResult<ffi::Cf> selected = ffi::ax_copy_attribute(element("row").get(), "AXSelected");
    ASSERT_TRUE(selected);
    EXPECT_EQ(ffi::cf_bool(*selected), true);  // the posted click selected it
}

TEST_F(Faults, AFieldRefusingTheFocusIsClickedBeforeForegroundTyping) {
    // Key events go to whatever has the focus, so when the focus write is refused the tool must
    // click the field first, or the text would land in the title.
    fault("notes", {{"refuses_focus", true}});
    common::Result<std::string> done = run(
        "computer_type", {{"text", "milk"}, {"element", number_of("notes")}, {"foreground", true}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "typed 4 characters as key events (foreground)");
    EXPECT_EQ(writes(), (Strings{"AXFocused"}));
    const std::vector<Json> sent = events();
    // An assertion that stops the test, since the entries are indexed below.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0]["type"], "mouse_moved");
    // The click goes to the centre: 120 + 300 / 2 = 270 and 380 + 24 / 2 = 392.
    EXPECT_EQ(sent[0]["x"], 270);  // the field at (120, 380, 300, 24)
    EXPECT_EQ(sent[0]["y"], 392);
    EXPECT_EQ(sent[1]["type"], "left_mouse_down");
    EXPECT_EQ(text_of("notes"), "milk");
    // The title had the focus at the start, so its unchanged text shows that no key went astray.
    EXPECT_EQ(text_of("title"), "Hello");
}

TEST_F(Faults, InTheBackgroundAFieldRefusingTheFocusStillTakesTheInsertion) {
    fault("notes", {{"refuses_focus", true}});
    common::Result<std::string> done =
        run("computer_type", {{"text", "milk"}, {"element", number_of("notes")}});
    ASSERT_TRUE(done) << done.error().render();
    // The focus is tried first, but its refusal does not matter here: the text is written to the
    // field itself through AXSelectedText, which needs neither focus nor a click.
    EXPECT_EQ(writes(), (Strings{"AXFocused", "AXSelectedText"}));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(text_of("notes"), "milk");
    EXPECT_EQ(input_testing::focused_value(kEditor), "Hello");  // the focus stayed
}

TEST_F(Faults, AnActionThatDoesNothingIsStillReportedAsPerformed) {
    fault("save", {{"inert_actions", true}});
    common::Result<std::string> done =
        run("computer_action", {{"element", number_of("save")}, {"action", "AXPress"}});
    ASSERT_TRUE(done) << done.error().render();
    // The answer rests on the call being accepted, not on its effect, so the status has to be read
    // to see that nothing was saved.
    EXPECT_EQ(*done, "performed AXPress");
    const std::vector<Json> performed = logged("action");
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_EQ(performed[0]["inert"], true);
    EXPECT_EQ(status(), "ready");
}

TEST_F(Faults, TheFaultVerbRefusesWhatItCannotApply) {
    struct Case {
        Json request;
        std::string error;
    };
    // Misspelled names and codes out of range are refused, because a fault silently dropped would
    // leave a test exercising a healthy element.
    const std::vector<Case> cases = {
        {{{"op", "fault"}, {"pid", kEditor}, {"identifier", "nosuch"}, {"faults", Json::object()}},
         "no element nosuch in Editor"},
        {{{"op", "fault"}, {"pid", kEditor}, {"identifier", "save"}, {"faults", {{"eror", 1}}}},
         "bad request: faults: eror: unknown fault"},
        {{{"op", "fault"}, {"pid", kEditor}, {"identifier", "save"}, {"faults", {{"error", 5}}}},
         "bad request: faults: error: expected an accessibility error code, -25299 … -25200"},
        {{{"op", "fault"}, {"pid", kEditor}, {"identifier", "save"}},
         "bad request: \"faults\" is required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.dump());
        // A reply without an error reads as an empty string, so a request wrongly accepted fails
        // the comparison.
        EXPECT_EQ(desktop_.control(c.request).value("error", ""), c.error);
    }
    // {} clears an element's faults.
    fault("save", {{"error", -25200}});
    // Sent before the click, whose message must be that of a press that went through, not of the
    // posted fallback.
    fault("save", Json::object());
    common::Result<std::string> done = run("computer_click", {{"element", number_of("save")}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "performed AXPress on");
}

}  // namespace
}  // namespace computer::mac
