// computer_type against a desktop: the text is in the field afterwards on every path, and
// the log shows which path ran (accessibility writes, key events, a focusing click).
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include "computer/mac/front_check.h"
#include "tool_desktop.h"

namespace computer::mac {
namespace {

using tool_testing::Json;
using tool_testing::kEditor;
using tool_testing::kEditorApp;
using Strings = std::vector<std::string>;

// Expected after an accessibility insert that is not followed by Return. Sentences for key events
// do not carry it.
constexpr const char* kRetryWithKeys = "; if the app ignored it, retry with via: \"keys\"";

// Helpers for telling the typing paths apart: the tree as it is after typing, the key events with
// their mode, and the pauses the tool made on the manual clock.
class TypeTool : public tool_testing::ToolsOnDesktop {
  protected:
    // The tree text of a fresh capture.
    std::string tree_now() {
        // `tree_text_` belongs to the last capture, so without a new one a search would look at
        // the tree from before the typing.
        capture();
        return tree_text_;
    }
    // Besides counting, this checks the mode of every event of the run, key-ups and mouse events
    // included, so it does not suit a run that mixes modes. It uses EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    std::size_t key_downs(const std::string& mode) {
        std::size_t n = 0;
        for (const Json& e : events()) {
            EXPECT_EQ(e["mode"], mode) << e.dump();
            if (e["type"] == "key_down") ++n;
        }
        return n;
    }
    // Matches a whole trace entry such as "50ms"; it says that the pause happened, not when or how
    // often.
    bool trace_has(const std::string& pause) {
        const Strings trace = clock_.trace();
        return std::find(trace.begin(), trace.end(), pause) != trace.end();
    }
};

TEST_F(TypeTool, InTheBackgroundTextIsInsertedAtTheCursorThroughAccessibility) {
    common::Result<std::string> done = run("computer_type", {{"text", " world"}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done,
              std::string("inserted the text at the cursor (accessibility)") + kRetryWithKeys);
    // Writing the selected text puts the new text in at the cursor and leaves the rest, so "Hello"
    // becomes "Hello world". Replacing the whole text goes through `AXValue` instead.
    EXPECT_EQ(writes(), (Strings{"AXSelectedText"}));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(text_of("title"), "Hello world");
    EXPECT_NE(tree_now().find("Hello world"), std::string::npos);
}

TEST_F(TypeTool, ClearAndSubmitReplaceTheTextAndPressReturn) {
    common::Result<std::string> done =
        run("computer_type", {{"text", "Dear Sir"}, {"clear", true}, {"submit", true}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "replaced the text (accessibility) and pressed return");
    EXPECT_EQ(writes(), (Strings{"AXValue"}));
    // The text itself goes in by one write, so the only key pressed is Return, key code 36.
    EXPECT_EQ(key_downs("pid"), 1u);
    EXPECT_EQ(events()[0]["key_code"], 36);
    // The pause lies between the write and Return.
    EXPECT_TRUE(trace_has("50ms"));
    EXPECT_EQ(text_of("title"), "Dear Sir");
    EXPECT_EQ(status(), "submitted");
}

TEST_F(TypeTool, ANumberedFieldIsFocusedAndWrittenThroughAccessibility) {
    common::Result<std::string> done =
        run("computer_type", {{"text", "milk"}, {"element", number_of("notes")}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done,
              std::string("inserted the text at the cursor (accessibility)") + kRetryWithKeys);
    // The order matters: the field must have the focus before the selected text is written. The
    // title is checked below to show that the field focused earlier was left alone.
    EXPECT_EQ(writes(), (Strings{"AXFocused", "AXSelectedText"}));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(text_of("notes"), "milk");
    EXPECT_EQ(text_of("title"), "Hello");
}

TEST_F(TypeTool, ViaKeysTypesEveryCharacterAsKeyEvents) {
    common::Result<std::string> done = run("computer_type", {{"text", "héllo"}, {"via", "keys"}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "typed 5 characters as key events");
    EXPECT_TRUE(writes().empty());
    // Events are counted by character, not by byte: "héllo" is six bytes in UTF-8 but gives five
    // key-downs.
    EXPECT_EQ(key_downs("pid"), 5u);
    EXPECT_EQ(text_of("title"), "Hellohéllo");
    EXPECT_NE(tree_now().find("Hellohéllo"), std::string::npos);
}

TEST_F(TypeTool, ViaKeysWithClearSelectsThroughAccessibilityAndDeletes) {
    common::Result<std::string> done =
        run("computer_type", {{"text", "new"}, {"via", "keys"}, {"clear", true}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "cleared and typed 3 characters as key events");
    // Only the selection is made through accessibility. The old text is then removed by the delete
    // key, code 51, which has to come before the first typed character.
    EXPECT_EQ(writes(), (Strings{"AXSelectedTextRange"}));
    EXPECT_EQ(key_downs("pid"), 4u);  // delete, then three characters
    EXPECT_EQ(events()[0]["key_code"], 51);
    EXPECT_TRUE(trace_has("20ms"));
    EXPECT_EQ(text_of("title"), "new");
}

TEST_F(TypeTool, InTheForegroundClearSubmitAndTypingGoToTheHidTap) {
    common::Result<std::string> done =
        run("computer_type",
            {{"text", "héllo"}, {"clear", true}, {"submit", true}, {"foreground", true}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done,
              "cleared and typed 5 characters as key events and pressed return (foreground)");
    EXPECT_EQ(guard_calls_, 1);
    EXPECT_EQ(activations_, (Strings{"Editor"}));
    // cmd+a, delete, five characters, return.
    EXPECT_EQ(key_downs("hid"), 8u);
    // Clearing uses cmd+a here, not a write to the selection, so the whole call leaves no
    // accessibility write in the log.
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(text_of("title"), "héllo");
    EXPECT_EQ(status(), "submitted");
}

TEST_F(TypeTool, InTheForegroundAFieldThatRefusesFocusIsClickedFirst) {
    common::Result<std::string> focusable = run(
        "computer_type", {{"text", "a"}, {"element", number_of("notes")}, {"foreground", true}});
    ASSERT_TRUE(focusable) << focusable.error().render();
    // The field accepts the focus, so this is the only write; the text itself arrives as key
    // events.
    EXPECT_EQ(writes(), (Strings{"AXFocused"}));
    EXPECT_EQ(events()[0]["type"], "key_down");  // no click was needed
    EXPECT_EQ(text_of("notes"), "a");

    common::Result<std::string> stubborn = run(
        "computer_type", {{"text", "b"}, {"element", number_of("stubborn")}, {"foreground", true}});
    ASSERT_TRUE(stubborn) << stubborn.error().render();
    EXPECT_EQ(*stubborn, "typed 1 characters as key events (foreground)");
    const std::vector<Json> sent = events();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0]["type"], "mouse_moved");
    // The click goes to the field's centre: 120 + 300 / 2 = 270 and 460 + 24 / 2 = 472.
    EXPECT_EQ(sent[0]["x"], 270);  // the field at (120, 460, 300, 24)
    EXPECT_EQ(sent[0]["y"], 472);
    EXPECT_EQ(sent[1]["type"], "left_mouse_down");
    EXPECT_TRUE(trace_has("30ms"));
    EXPECT_EQ(text_of("stubborn"), "b");
}

TEST_F(TypeTool, ASecureFieldHoldsTheTextWithoutItAppearingInTheTree) {
    common::Result<std::string> done =
        run("computer_type", {{"text", "hunter2"}, {"element", number_of("password")}});
    ASSERT_TRUE(done) << done.error().render();
    // The insert log shows that the real text reached the field. Without this check, its absence
    // from the tree would also be met by a call that typed nothing.
    const std::vector<Json> inserted = logged("insert");
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0]["value"], "hunter2");
    EXPECT_EQ(tree_now().find("hunter2"), std::string::npos);
}

TEST_F(TypeTool, AFieldGoneBeforeTypingIsAStaleStateOnEveryPath) {
    // The number is looked up while the app still runs, so the calls below hold a number that was
    // valid in the captured state but whose element has since gone.
    const std::uint64_t notes = number_of("notes");
    desktop_.verb({{"op", "quit"}, {"pid", kEditor}});
    // The three argument sets choose the accessibility path, key events in the background and key
    // events in the foreground. Each must notice the missing element before it sends anything.
    for (const Json& args : {Json{{"text", "x"}, {"element", notes}},
                             Json{{"text", "x"}, {"element", notes}, {"via", "keys"}},
                             Json{{"text", "x"}, {"element", notes}, {"foreground", true}}}) {
        SCOPED_TRACE(args.dump());
        common::Result<std::string> done = run("computer_type", args);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().render(), "stale_state: the element is gone");
        EXPECT_TRUE(events().empty());
    }
}

TEST_F(TypeTool, TextIsRequired) {
    // A number is not turned into text: 5 gets the same error as a missing `text`.
    for (const Json& args : {Json::object(), Json{{"text", 5}}}) {
        common::Result<std::string> done = run("computer_type", args);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().render(), "`text` is required");
    }
}

TEST_F(TypeTool, ForegroundTypingThatLosesTheFrontMidWayFailsTheCall) {
    // The first pause comes after the first character, so another app takes the front when "a" is
    // already in the field and "b" and "c" are still to come.
    clock_.during_pause([this](int pause) {
        if (pause == 1) desktop_.verb({{"op", "front"}, {"bundle_id", "com.example.browser"}});
    });
    // The tool runs inside the front check, and the call must end in the check's error rather than
    // in the tool's usual sentence.
    common::Result<std::string> done = run_with_front_check(
        kEditorApp,
        [&] {
            return run("computer_type", {{"text", "abc"}, {"foreground", true}});
        },
        input_);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().render(),
              "not_target: Editor was no longer in front, so the rest of the input was not sent; "
              "call computer_get_state");
    // Only "a" got through, and it stays in the field: failing the call does not undo what was
    // typed.
    EXPECT_EQ(text_of("title"), "Helloa");
}

// The person's Stop, pressed during a given pause of the tool's clock: nothing is sent after
// it, and the error says how many characters went out.
struct StopCase {
    std::string what;
    Json args;
    // Pauses are counted from 1, and what a given pause means depends on the path the arguments
    // choose.
    int stop_in_pause;
    std::string sent;
    // Also the expected number of key-ups, since no key may stay down.
    std::size_t key_downs;
    std::string title;    // the field's text afterwards
    Strings after_press;  // the events logged after the press

    // gtest finds this function by argument-dependent lookup and prints the case's label; without
    // it a failure would show the struct as raw bytes.
    friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.what; }
};

// `TypeTool` is already a fixture, so the parameter is added through `WithParamInterface`;
// `TestWithParam` would bring in a second `testing::Test` base.
class TypeToolStopped : public TypeTool, public ::testing::WithParamInterface<StopCase> {};

TEST_P(TypeToolStopped, NothingIsSentAfterThePressAndTheCountSaysWhatWas) {
    const StopCase& c = GetParam();
    // The Stop has to be armed before the run, because it takes effect during one of the run's own
    // pauses.
    press_stop_in_pause(c.stop_in_pause);
    common::Result<std::string> done = run("computer_type", c.args);
    ASSERT_FALSE(done) << *done;
    EXPECT_EQ(done.error().render(),
              "stopped_by_user: the person pressed Stop on their screen; do not use it again in "
              "this turn; " +
                  c.sent);
    // Equal numbers of key-downs and key-ups show that a key held at the Stop was released, even
    // though the call fails.
    EXPECT_EQ(events_of_type("key_down"), c.key_downs);
    EXPECT_EQ(events_of_type("key_up"), c.key_downs);
    EXPECT_EQ(text_of("title"), c.title);
    // Some cases ask for `submit`; a Stop before Return must leave the form unsent, even when the
    // whole text is already in.
    EXPECT_NE(status(), "submitted");
    // Nothing began after the press; a key held at the press was let go.
    EXPECT_EQ(event_types_after_stop(), c.after_press);
}

// When characters are typed without clearing, one pause follows each, so pause 2 leaves "Hellohé"
// and pause 5 comes after the last character but before Return. That last case still fails, with 5
// of 5 typed. Clearing puts its own pauses first, so pause 1 falls while cmd+a is held and "Hello"
// is untouched. The accessibility case counts the 8 characters of "Dear Sir" although no key was
// pressed.
INSTANTIATE_TEST_SUITE_P(
    OnEveryPath, TypeToolStopped,
    ::testing::Values(
        StopCase{"by key events, after character 2",
                 {{"text", "héllo"}, {"via", "keys"}},
                 2,
                 "2 of 5 characters were typed",
                 2,
                 "Hellohé",
                 {}},
        StopCase{"in the foreground, after character 3 and before Return",
                 {{"text", "héllo"}, {"submit", true}, {"foreground", true}},
                 3,
                 "3 of 5 characters were typed",
                 3,
                 "Hellohél",
                 {}},
        // The pauses: cmd+a held, after cmd+a; a Stop while it is held lets it go first.
        StopCase{"in the foreground, while clearing",
                 {{"text", "héllo"}, {"clear", true}, {"foreground", true}},
                 1,
                 "0 of 5 characters were typed",
                 1,
                 "Hello",
                 {"key_up"}},
        StopCase{"by key events, after the last character and before Return",
                 {{"text", "héllo"}, {"via", "keys"}, {"submit", true}},
                 5,
                 "5 of 5 characters were typed",
                 5,
                 "Hellohéllo",
                 {}},
        // One write, then 50 ms before Return: the whole text went in, Return did not.
        StopCase{"through accessibility, before Return",
                 {{"text", "Dear Sir"}, {"clear", true}, {"submit", true}},
                 1,
                 "8 of 8 characters were typed",
                 0,
                 "Dear Sir",
                 {}}),
    [](const ::testing::TestParamInfo<StopCase>& info) {
        // gtest allows only letters, digits and underscores in these names and needs them to be
        // unique, so labels must still differ after the replacement. "in the foreground, while
        // clearing" becomes "in_the_foreground__while_clearing".
        std::string name;
        // The cast to unsigned char is needed because `std::isalnum` is undefined for negative
        // values, which a plain char can hold for a non-ASCII byte.
        for (char ch : info.param.what)
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

}  // namespace
}  // namespace computer::mac
