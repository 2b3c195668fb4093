// computer_action and computer_set_value against a desktop: the action performed or the value
// written, as the log and a fresh read show, and the messages for what cannot be done.
#include <gtest/gtest.h>

#include "tool_desktop.h"

namespace computer::mac {
namespace {

using tool_testing::Json;
using tool_testing::kEditor;
using Strings = std::vector<std::string>;

// Checks `computer_action` and `computer_set_value` from both sides: what the tool answers and
// what reached the application. SetUp has already captured the Editor, so a test looks up element
// numbers by AXIdentifier and passes them to `run`, which marks the log before the call. The log
// helpers read from that mark, so in a loop each case is judged by its own run alone. `value_of`
// bypasses the captured state's text and asks the platform again, which is how a test tells a
// value that was written from one that was only reported.
class ElementTools : public tool_testing::ToolsOnDesktop {
  protected:
    // The element's AXValue as the platform holds it.
    ffi::Cf value_of(const std::string& identifier) {
        // A failed read gives an empty Cf and raises no test failure here.
        ffi::AxResult<ffi::Cf> value = ffi::ax_copy_attribute(element(identifier).get(), "AXValue");
        return value ? *value : ffi::Cf();
    }
};

TEST_F(ElementTools, AnOfferedActionIsPerformedAndNothingElse) {
    common::Result<std::string> done =
        run("computer_action", {{"element", number_of("save")}, {"action", "AXPress"}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "performed AXPress");
    EXPECT_EQ(actions(), (Strings{"AXPress Save"}));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(status(), "saved");

    // The slider stands at 5 in this scene, so a single AXIncrement must leave 6.
    common::Result<std::string> up =
        run("computer_action",
            {{"element", number_of("volume")}, {"action", "AXIncrement"}, {"foreground", true}});
    ASSERT_TRUE(up) << up.error().render();
    EXPECT_EQ(ffi::cf_number_double(value_of("volume").get()), 6.0);
    // Accessibility only, whatever `foreground` says.
    EXPECT_EQ(guard_calls_, 0);
    EXPECT_TRUE(activations_.empty());
}

TEST_F(ElementTools, AnActionTheElementLacksListsWhatItOffers) {
    // The numbers are kept because the expected messages quote them.
    const std::uint64_t save = number_of("save");
    const std::uint64_t label = number_of("status");
    struct Case {
        Json args;
        std::string error;
    };
    // Action names are matched exactly, so `axpress` is refused although AXPress is offered. A
    // negative number counts as no element at all, while 99 is well formed but absent from the
    // state and so gives stale_state. The status label offers no actions, which the message spells
    // as "nothing".
    const std::vector<Case> cases = {
        {{{"element", save}, {"action", "AXIncrement"}},
         "element " + std::to_string(save) + " doesn't support AXIncrement; it supports: AXPress"},
        {{{"element", save}, {"action", "axpress"}},
         "element " + std::to_string(save) + " doesn't support axpress; it supports: AXPress"},
        {{{"element", number_of("volume")}, {"action", "AXPress"}},
         "element " + std::to_string(number_of("volume")) +
             " doesn't support AXPress; it supports: AXIncrement, AXDecrement"},
        {{{"element", label}, {"action", "AXPress"}},
         "element " + std::to_string(label) + " doesn't support AXPress; it supports: nothing"},
        {{{"action", "AXPress"}}, "`element` is required"},
        {{{"element", -1}, {"action", "AXPress"}}, "`element` is required"},
        {{{"element", save}}, "`action` is required"},
        {{{"element", 99}, {"action", "AXPress"}}, "stale_state: element 99 is not in state s1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        common::Result<std::string> done = run("computer_action", c.args);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().render(), c.error);
        // A refused call must not have tried some other action on the way.
        EXPECT_TRUE(actions().empty());
    }
}

TEST_F(ElementTools, AnActionOnAGoneElementIsAStaleState) {
    // `number_of` reads the identifier from the live element, so it has to run before the
    // application quits. The state still holds the element afterwards: the number resolves, and
    // the failure comes from the element, with a different message from that of an unknown number.
    const std::uint64_t save = number_of("save");
    desktop_.verb({{"op", "quit"}, {"pid", kEditor}});
    common::Result<std::string> done =
        run("computer_action", {{"element", save}, {"action", "AXPress"}});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().render(), "stale_state: the element is gone");
}

TEST_F(ElementTools, ValuesKeepNumericControlsNumeric) {
    // `number` and `text` are what a fresh read must give; the one left empty is not checked.
    struct Case {
        std::string element;
        Json value;
        std::optional<double> number;
        std::optional<std::string> text;
    };
    // A string becomes a number for the slider, with surrounding whitespace ignored (" 7.5\n"
    // gives 7.5), but stays text for the notes field. Booleans become 1 and 0. A JSON number stays
    // a number even when the target is a text field, as the last case shows.
    const std::vector<Case> cases = {
        {"volume", "42", 42.0, std::nullopt}, {"volume", " 7.5\n", 7.5, std::nullopt},
        {"volume", true, 1.0, std::nullopt},  {"volume", false, 0.0, std::nullopt},
        {"volume", 12, 12.0, std::nullopt},   {"notes", "42", std::nullopt, "42"},
        {"notes", 42, 42.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element + " " + c.value.dump());
        common::Result<std::string> done =
            run("computer_set_value", {{"element", number_of(c.element)}, {"value", c.value}});
        ASSERT_TRUE(done) << done.error().render();
        EXPECT_EQ(*done, "set the value");
        const std::vector<Json> sets = logged("set");
        // One write per call: a second attempt in another type would show up here.
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0]["attribute"], "AXValue");
        // Numbers always go out as doubles.
        if (c.value.is_number() || c.value.is_boolean() || c.number) {
            // Of the cases above, just "42" into notes skips this check, since it goes out as
            // text.
            EXPECT_TRUE(sets[0]["value"].is_number_float()) << sets[0].dump();
        }
        ffi::Cf now = value_of(c.element);
        if (c.number) {
            EXPECT_EQ(ffi::cf_number_double(now.get()), *c.number);
            // Holds for whole numbers too: the 12 given as a JSON integer is read back as a
            // floating-point number.
            EXPECT_TRUE(ffi::cf_number_is_float(now.get()));
        }
        if (c.text) {
            EXPECT_EQ(ffi::cf_string(now.get()), *c.text);
        }
    }
}

TEST_F(ElementTools, ValuesThatCannotBeSetSayWhy) {
    const std::uint64_t label = number_of("status");
    struct Case {
        Json args;
        std::string error;
    };
    // An explicit null is a value of the wrong type, while an absent key is a missing argument,
    // and the two messages differ. The label's message also names the way round: click it and
    // type.
    const std::vector<Case> cases = {
        {{{"element", number_of("volume")}, {"value", nullptr}},
         "`value` must be a string, number or boolean"},
        {{{"element", number_of("volume")}, {"value", Json::array({1})}},
         "`value` must be a string, number or boolean"},
        {{{"element", number_of("volume")}}, "`value` is required"},
        {{{"value", 1}}, "`element` is required"},
        {{{"element", label}, {"value", "x"}},
         "element " + std::to_string(label) +
             "'s value can't be set; click it and use computer_type instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        common::Result<std::string> done = run("computer_set_value", c.args);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().render(), c.error);
        EXPECT_TRUE(writes().empty());
    }
    // The label still has its first text, so the refusal came without a change.
    EXPECT_EQ(text_of("status"), "ready");
}

}  // namespace
}  // namespace computer::mac
