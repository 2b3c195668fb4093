// The keyboard tools against an editor with the standard Edit menu (scenes/editing.json):
// Select All, Copy, Cut, Paste and Undo reach the focused text whichever way the shortcut
// goes (a menu item pressed through accessibility, or key events the application's menu
// answers), a sheet gives the focus back when it closes, Tab moves the focus and the caret
// keys move the insertion point. The text is read back through the platform afterwards.
#include <gtest/gtest.h>

#include "tool_desktop.h"

namespace computer::mac {
namespace {

using tool_testing::Json;
using tool_testing::kEditor;
using Strings = std::vector<std::string>;

inline constexpr const char* kEditingScene = NIVRA_SOURCE_DIR "/tests/scenes/editing.json";

constexpr const char* kRetryWithKeys = "; if the app ignored it, retry with via: \"keys\"";

class Editing : public tool_testing::ToolsOnDesktop {
  protected:
    Editing() : ToolsOnDesktop(kEditingScene) {}

    std::string ok(const std::string& tool, const Json& args) {
        common::Result<std::string> done = run(tool, args);
        EXPECT_TRUE(done) << tool << " " << args.dump() << ": " << done.error().render();
        return done ? *done : std::string();
    }
    std::string pasteboard() { return desktop_.verb({{"op", "pasteboard"}}).get<std::string>(); }
    std::vector<std::string> menu_presses() {
        std::vector<std::string> out;
        for (const Json& m : logged("menu_shortcut")) out.push_back(m["title"].get<std::string>());
        return out;
    }
    std::optional<ffi::Range> selection_of(const std::string& identifier) {
        ffi::AxResult<ffi::Cf> range =
            ffi::ax_copy_attribute(element(identifier).get(), "AXSelectedTextRange");
        EXPECT_TRUE(range);
        return range ? ffi::ax_value_range(range->get()) : std::nullopt;
    }
    void set_text(const std::string& identifier, const std::string& text) {
        ASSERT_EQ(ffi::ax_set_attribute(element(identifier).get(), "AXValue",
                                        ffi::make_cf_string(text).get()),
                  ffi::kAxSuccess);
    }
    void focus(const std::string& identifier) {
        ASSERT_EQ(ffi::ax_set_attribute(element(identifier).get(), "AXFocused",
                                        ffi::make_cf_bool(true).get()),
                  ffi::kAxSuccess);
    }
};

TEST_F(Editing, AForegroundClearReplacesTheWholeTextThroughTheEditMenusSelectAll) {
    EXPECT_EQ(ok("computer_type", {{"text", "new"}, {"clear", true}, {"foreground", true}}),
              "cleared and typed 3 characters as key events (foreground)");
    EXPECT_EQ(text_of("title"), "new");
    // cmd+a reached the application's Select All item, whose command selected the text.
    EXPECT_EQ(menu_presses(), (Strings{"Select All"}));
    EXPECT_EQ(logged("select_all").size(), 1u);
}

TEST_F(Editing, BackgroundSelectAllPressesTheMenuItemWhenTheFocusedTextTakesNoSelectionWrites) {
    focus("body");  // a text view whose selection cannot be written through accessibility
    EXPECT_EQ(ok("computer_key", {{"keys", "cmd+a"}}),
              "pressed cmd+a (done in the background: Select All)");
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(selection_of("body"), (ffi::Range{0, 8}));  // "Dear Sir"
}

// Copy, Paste, Cut and Undo, in the background (menu items pressed through accessibility)
// and in the foreground (key events that the application's menu answers).
TEST_F(Editing, CopyPasteCutAndUndoActOnTheFocusedText) {
    for (bool foreground : {false, true}) {
        SCOPED_TRACE(foreground ? "foreground" : "background");
        set_text("title", "Hello");
        set_text("notes", "abc");
        focus("title");
        auto key = [&](const std::string& keys) {
            std::string done = ok("computer_key", {{"keys", keys}, {"foreground", foreground}});
            if (!foreground) {
                EXPECT_TRUE(events().empty()) << keys;
            }
            return done;
        };
        // "Hello" onto the pasteboard; the selection stays.
        std::string copied = key("cmd+a cmd+c");
        if (!foreground) {
            EXPECT_EQ(copied,
                      "pressed cmd+a cmd+c (done in the background: select all text, Copy)");
        }
        EXPECT_EQ(pasteboard(), "Hello");
        focus("notes");
        key("cmd+a cmd+v");
        EXPECT_EQ(text_of("notes"), "Hello");
        key("cmd+z");
        EXPECT_EQ(text_of("notes"), "abc");
        key("cmd+a cmd+x");
        EXPECT_EQ(text_of("notes"), "");
        EXPECT_EQ(pasteboard(), "abc");
        key("cmd+z");
        EXPECT_EQ(text_of("notes"), "abc");
        EXPECT_EQ(text_of("title"), "Hello");
    }
}

TEST_F(Editing, CopyingNothingKeepsThePasteboardAndPastingIntoADisabledFieldDoesNothing) {
    desktop_.verb({{"op", "pasteboard"}, {"text", "kept"}});
    EXPECT_EQ(ok("computer_key", {{"keys", "cmd+c"}}),
              "pressed cmd+c (done in the background: Copy)");  // an empty selection
    EXPECT_EQ(pasteboard(), "kept");
    EXPECT_TRUE(logged("edit").empty());
    focus("disabled");
    ok("computer_key", {{"keys", "cmd+v"}});
    EXPECT_EQ(text_of("disabled"), "");
    EXPECT_TRUE(logged("insert").empty());
}

TEST_F(Editing, ASheetThatClosesGivesTheFocusBackToTheFieldThatHadIt) {
    EXPECT_EQ(ok("computer_click", {{"element", number_of("rename")}}), "performed AXPress on");
    EXPECT_EQ(input_testing::focused_value(kEditor), "");  // the sheet's empty field
    capture();                                             // the sheet is the focused window
    EXPECT_EQ(ok("computer_type", {{"text", "Letter"}}),
              std::string("inserted the text at the cursor (accessibility)") + kRetryWithKeys);
    EXPECT_EQ(ok("computer_click", {{"element", number_of("done")}}), "performed AXPress on");
    EXPECT_EQ(logged("window_closed").size(), 1u);

    EXPECT_EQ(ok("computer_type", {{"text", "x"}}),
              std::string("inserted the text at the cursor (accessibility)") + kRetryWithKeys);
    EXPECT_EQ(writes(), (Strings{"AXSelectedText"}));
    capture();
    EXPECT_EQ(text_of("title"), "Hellox");
    EXPECT_NE(tree_text_.find("Hellox"), std::string::npos);
}

TEST_F(Editing, TabMovesTheFocusAlongTheWindowsTextControls) {
    EXPECT_EQ(ok("computer_key", {{"keys", "tab"}}),
              "pressed tab; key events went to the app in the background: if nothing changed, "
              "retry with foreground: true");
    // Entering a field selects its text, so typing replaces it.
    EXPECT_EQ(selection_of("notes"), (ffi::Range{0, 3}));
    ok("computer_type", {{"text", "xyz"}});
    EXPECT_EQ(text_of("notes"), "xyz");
    EXPECT_EQ(text_of("title"), "Hello");

    // In the text view Tab types a tab and Control-Tab moves on: past the disabled field the
    // focus comes round again; Shift goes back.
    ok("computer_key", {{"keys", "tab tab"}});
    EXPECT_EQ(input_testing::focused_value(kEditor), "Dear Sir\t");
    ok("computer_key", {{"keys", "ctrl+tab"}});
    EXPECT_EQ(input_testing::focused_value(kEditor), "Hello");
    ok("computer_key", {{"keys", "shift+tab"}});
    EXPECT_EQ(input_testing::focused_value(kEditor), "Dear Sir\t");
}

TEST_F(Editing, CaretKeysMoveTheInsertionPoint) {
    struct Case {
        std::string keys;
        std::string text;
        std::string after;
    };
    // Each case starts from "Hello" with the caret at its end.
    const std::vector<Case> cases = {
        {"home", ">", ">Hello"},        {"up", ">", ">Hello"},        {"cmd+left", ">", ">Hello"},
        {"home end", "<", "Hello<"},    {"left left", "-", "Hel-lo"}, {"home right", "-", "H-ello"},
        {"home left", "-", "-Hello"},   {"end right", "-", "Hello-"}, {"cmd+a left", "-", "-Hello"},
        {"cmd+a right", "-", "Hello-"}, {"home down", "<", "Hello<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        set_text("title", "Hello");
        ok("computer_key", {{"keys", c.keys}});
        ok("computer_type", {{"text", c.text}});
        EXPECT_EQ(text_of("title"), c.after);
    }
}

}  // namespace
}  // namespace computer::mac
