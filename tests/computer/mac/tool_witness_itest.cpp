// The desktop's log as the witness of the tools (scenes/tools.json): each accessibility
// write and insertion is logged with the value before and after it, so a test shows which
// path ran and that nothing else did; and on every path of computer_type the text is in the
// field afterwards, as a fresh capture's tree shows it.
#include <gtest/gtest.h>

#include "tool_desktop.h"

namespace computer::mac {
namespace {

using tool_testing::Json;
using Strings = std::vector<std::string>;

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class Witness : public tool_testing::ToolsOnDesktop {};

TEST_F(Witness, SetValueIsLoggedWithTheValueBeforeAndAfter) {
    common::Result<std::string> done =
        run("computer_set_value", {{"element", number_of("volume")}, {"value", "42"}});
    ASSERT_TRUE(done) << done.error().render();
    const std::vector<Json> sets = logged("set");
    // The count must hold before sets[0] is read, as indexing an empty vector is undefined. It
    // also proves that the tool made no second write.
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]["attribute"], "AXValue");
    // JSON equality treats 5 and 5.0 as equal, so the type needs its own check: the slider's value
    // must be logged as a real number, although the tool was handed the text "42".
    EXPECT_TRUE(sets[0]["before"].is_number_float());
    EXPECT_EQ(sets[0]["before"], 5.0);
    EXPECT_EQ(sets[0]["after"], 42.0);
    EXPECT_FALSE(sets[0].contains("ignored"));
    // The value went in by the attribute write alone: no action was performed and no event posted.
    EXPECT_TRUE(actions().empty());
    EXPECT_TRUE(events().empty());
}

TEST_F(Witness, AnInsertionIsLoggedWithTheTextBeforeAndAfter) {
    common::Result<std::string> done =
        run("computer_type", {{"text", " world"}, {"element", number_of("title")}});
    ASSERT_TRUE(done) << done.error().render();
    const std::vector<Json> sets = logged("set");
    // Two writes in a fixed order: focus first, then the selected text. Focus is written even
    // though the title already has it, hence true both before and after.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0]["attribute"], "AXFocused");
    EXPECT_EQ(sets[0]["before"], true);
    EXPECT_EQ(sets[0]["after"], true);
    EXPECT_EQ(sets[1]["attribute"], "AXSelectedText");
    EXPECT_EQ(sets[1]["value"], " world");
    // The insert entry carries the whole field rather than the piece typed: "Hello" plus " world"
    // gives "Hello world".
    const std::vector<Json> inserted = logged("insert");
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0]["before"], "Hello");
    EXPECT_EQ(inserted[0]["value"], "Hello world");
    EXPECT_TRUE(actions().empty());
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(logged("delete").empty());
}

TEST_F(Witness, AFocusWriteShowsTheFocusMoving) {
    common::Result<std::string> done =
        run("computer_type", {{"text", "milk"}, {"element", number_of("notes")}});
    ASSERT_TRUE(done) << done.error().render();
    const std::vector<Json> sets = logged("set");
    // Only the first write matters here, so later ones are left unchecked; the assertion keeps
    // sets[0] valid.
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets[0]["attribute"], "AXFocused");
    // Unlike the title, the notes field starts without focus, so this write shows a real change.
    EXPECT_EQ(sets[0]["before"], false);
    EXPECT_EQ(sets[0]["after"], true);
}

// In args, "element" holds a field's scene name, which the loop turns into a number before the
// run. A case without it types into whichever field has focus.
TEST_F(Witness, OnEveryPathOfTypingTheTextIsInTheFieldAfterwards) {
    struct Case {
        std::string path;
        Json args;
        std::string field;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"accessibility insertion", {{"text", "Alpha"}}, "title", "HelloAlpha"},
        {"accessibility replacement", {{"text", "Bravo"}, {"clear", true}}, "title", "Bravo"},
        {"accessibility into a numbered field",
         {{"text", "Charlie"}, {"element", "notes"}},
         "notes",
         "Charlie"},
        {"key events", {{"text", "Delta"}, {"via", "keys"}}, "title", "HelloDelta"},
        {"key events after clearing",
         {{"text", "Echo"}, {"via", "keys"}, {"clear", true}},
         "title",
         "Echo"},
        {"foreground", {{"text", "Foxtrot"}, {"foreground", true}}, "title", "HelloFoxtrot"},
        {"foreground after clearing",
         {{"text", "Golf"}, {"foreground", true}, {"clear", true}},
         "title",
         "Golf"},
        {"foreground into a field that needs a click",
         {{"text", "Hotel"}, {"element", "stubborn"}, {"foreground", true}},
         "stubborn",
         "Hotel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each path starts from the scene's texts, with the title focused.
        for (const auto& [field, text] :
             {std::pair{"title", "Hello"}, {"notes", ""}, {"stubborn", ""}}) {
            // Without this reset a case would build on the one before: "Bravo" left in the title
            // would make the first key events case end as "BravoDelta".
            ASSERT_EQ(ffi::ax_set_attribute(element(field).get(), "AXValue",
                                            ffi::make_cf_string(text).get()),
                      ffi::kAxSuccess);
        }
        // The case that types into the notes may leave the focus there, and the next one names no
        // element.
        ASSERT_EQ(ffi::ax_set_attribute(element("title").get(), "AXFocused",
                                        ffi::make_cf_bool(true).get()),
                  ffi::kAxSuccess);
        Json args = c.args;
        if (args.contains("element")) {
            args["element"] = number_of(args["element"].get<std::string>());
        }
        common::Result<std::string> done = run("computer_type", args);
        ASSERT_TRUE(done) << done.error().render();
        EXPECT_EQ(text_of(c.field), c.value);
        capture();
        // The search covers the whole tree, so each case types a different word and cannot pass on
        // another's text.
        EXPECT_NE(tree_text_.find(c.value), std::string::npos) << tree_text_;
    }
}

}  // namespace
}  // namespace computer::mac
