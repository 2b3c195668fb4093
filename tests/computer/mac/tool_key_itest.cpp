// computer_key against a desktop: which combinations were done through accessibility (a
// selection, a menu item pressed) and which went out as key events, read from the log.
#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"
#include "tool_desktop.h"

namespace computer::mac {
namespace {

using tool_testing::Json;
using tool_testing::kEditor;
using Strings = std::vector<std::string>;

constexpr const char* kKeyHint =
    "; key events went to the app in the background: if nothing changed, retry with "
    "foreground: true";

class KeyTool : public tool_testing::ToolsOnDesktop {
  protected:
    // The key-down events of the last run as (key code, flags).
    std::vector<std::pair<std::int64_t, std::int64_t>> key_downs() {
        std::vector<std::pair<std::int64_t, std::int64_t>> out;
        for (const Json& e : events()) {
            EXPECT_EQ(e["mode"], "pid");
            if (e["type"] == "key_down") {
                // The log leaves out flags that are 0.
                out.emplace_back(e["key_code"].get<std::int64_t>(),
                                 e.value("flags", std::int64_t{0}));
            }
        }
        return out;
    }
};

TEST_F(KeyTool, BackgroundSelectAllSelectsTheFocusedTextThroughAccessibility) {
    common::Result<std::string> done = run("computer_key", {{"keys", "cmd+a"}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "pressed cmd+a (done in the background: select all text)");
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(writes(), (Strings{"AXSelectedTextRange"}));
    ffi::AxResult<ffi::Cf> range =
        ffi::ax_copy_attribute(element("title").get(), "AXSelectedTextRange");
    ASSERT_TRUE(range);
    EXPECT_EQ(ffi::ax_value_range(range->get()), (ffi::Range{0, 5}));  // "Hello"
}

TEST_F(KeyTool, ACommandShortcutPressesTheEnabledMenuItemWithExactlyItsModifiers) {
    struct Case {
        std::string keys;
        std::string title;
        std::string status;
    };
    const std::vector<Case> cases = {
        // Save All (option+shift) and Save As… (shift) come first in the menu.
        {"cmd+s", "Save", "saved by menu"},
        {"cmd+shift+s", "Save As…", "saved as"},
        {"cmd+option+shift+s", "Save All", "saved all"},
        // A disabled Find comes before the enabled Filter.
        {"cmd+f", "Filter", "filtered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        common::Result<std::string> done = run("computer_key", {{"keys", c.keys}});
        ASSERT_TRUE(done) << done.error().render();
        EXPECT_EQ(*done, "pressed " + c.keys + " (done in the background: " + c.title + ")");
        EXPECT_EQ(actions(), (Strings{"AXPress " + c.title}));
        EXPECT_TRUE(events().empty());
        EXPECT_EQ(status(), c.status);
    }
    // The application gets a moment to act on the press.
    const Strings trace = clock_.trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "60ms"), 4);
}

TEST_F(KeyTool, ShortcutsNoItemCarriesGoOutAsKeyEventsWithTheHint) {
    struct Case {
        std::string keys;
        std::vector<std::pair<std::int64_t, std::int64_t>> downs;
    };
    const std::vector<Case> cases = {
        {"return", {{36, 0}}},
        // Export carries cmd+e but is disabled.
        {"cmd+e", {{14, 0x100000}}},
        // Snapshot carries ctrl+s without Command: the no-Command flag keeps it out.
        {"cmd+ctrl+s", {{1, 0x140000}}},
        // Level 3 lies deeper in the menus than the search goes.
        {"cmd+j", {{38, 0x100000}}},
        // Posted to the process, a system shortcut does not reach the system.
        {"cmd+tab", {{48, 0x100000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        common::Result<std::string> done = run("computer_key", {{"keys", c.keys}});
        ASSERT_TRUE(done) << done.error().render();
        EXPECT_EQ(*done, "pressed " + c.keys + kKeyHint);
        EXPECT_TRUE(actions().empty());
        EXPECT_EQ(key_downs(), c.downs);
    }
    EXPECT_EQ(guard_calls_, 0);
}

TEST_F(KeyTool, AnItemSixLevelsDownIsStillFound) {
    common::Result<std::string> done = run("computer_key", {{"keys", "cmd+k"}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "pressed cmd+k (done in the background: Level 2)");
    EXPECT_EQ(actions(), (Strings{"AXPress Level 2"}));
}

TEST_F(KeyTool, EachCombinationTakesItsOwnPathInOrder) {
    common::Result<std::string> done = run("computer_key", {{"keys", "cmd+a cmd+s tab cmd+e"}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, std::string("pressed cmd+a cmd+s tab cmd+e (done in the background: select "
                                 "all text, Save)") +
                         kKeyHint);
    EXPECT_EQ(actions(), (Strings{"AXPress Save"}));
    EXPECT_EQ(key_downs(),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{48, 0}, {14, 0x100000}}));
}

TEST_F(KeyTool, KeyIsTakenOnlyWhenKeysIsAbsent) {
    common::Result<std::string> key = run("computer_key", {{"key", "tab"}});
    ASSERT_TRUE(key) << key.error().render();
    EXPECT_EQ(*key, std::string("pressed tab") + kKeyHint);
    EXPECT_EQ(key_downs().size(), 1u);

    for (const Json& args :
         {Json{{"keys", 5}, {"key", "tab"}}, Json::object(), Json{{"key", nullptr}}}) {
        SCOPED_TRACE(args.dump());
        common::Result<std::string> refused = run("computer_key", args);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().render(), "`keys` is required, e.g. \"cmd+l\"");
        EXPECT_TRUE(events().empty());
    }
}

TEST_F(KeyTool, AnInvalidKeyStringSendsNothing) {
    common::Result<std::string> done = run("computer_key", {{"keys", "cmd+a cmd+nosuchkey"}});
    ASSERT_FALSE(done);
    EXPECT_FALSE(done.error().render().empty());
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(writes().empty());
}

TEST_F(KeyTool, InTheForegroundSystemShortcutsAreRefusedBeforeTheGuard) {
    common::Result<std::string> refused =
        run("computer_key", {{"keys", "cmd+s cmd+tab"}, {"foreground", true}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().render(),
              "system_shortcut: `cmd+s cmd+tab` includes a shortcut the system acts on (switching "
              "apps, Spotlight, Force Quit, Spaces); use computer_open_app to change apps");
    EXPECT_EQ(guard_calls_, 0);
    EXPECT_TRUE(activations_.empty());
    EXPECT_TRUE(events().empty());
}

TEST_F(KeyTool, InTheForegroundKeysGoToTheHidTapAfterGuardAndActivation) {
    common::Result<std::string> done =
        run("computer_key", {{"keys", "cmd+s"}, {"foreground", true}});
    ASSERT_TRUE(done) << done.error().render();
    EXPECT_EQ(*done, "pressed cmd+s (foreground)");
    EXPECT_EQ(guard_calls_, 1);
    EXPECT_EQ(activations_, (Strings{"Editor"}));
    EXPECT_TRUE(actions().empty());
    ASSERT_EQ(events().size(), 2u);
    for (const Json& e : events()) EXPECT_EQ(e["mode"], "hid");
    EXPECT_EQ(status(), "saved by menu");  // the application's own shortcut handling
}

// The person's Stop, pressed during a given pause: the combination under way is finished
// (its key let go), no further one is pressed, and the error counts the combinations done,
// through accessibility or as key events.
TEST_F(KeyTool, AStopEndsTheListBetweenCombinations) {
    struct Case {
        std::string what;
        Json args;
        int stop_in_pause;  // counted from the run's first
        std::string sent;
        Strings actions;
        std::size_t key_pairs;
        Strings after_press;  // the events logged after the press
    };
    // In the background: cmd+a through accessibility, cmd+s by its menu item and 60 ms, tab
    // held 15 ms and 30 ms after it, then cmd+e the same way.
    const std::string list = "cmd+a cmd+s tab cmd+e";
    const Case cases[] = {
        {"after the menu item",
         {{"keys", list}},
         1,
         "2 of 4 keys were pressed",
         {"AXPress Save"},
         0,
         {}},
        {"while tab is held",
         {{"keys", list}},
         2,
         "3 of 4 keys were pressed",
         {"AXPress Save"},
         1,
         {"key_up"}},
        {"in the foreground, while the second is held",
         {{"keys", "tab tab tab"}, {"foreground", true}},
         3,
         "2 of 3 keys were pressed",
         {},
         2,
         {"key_up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press_stop_in_pause(c.stop_in_pause);
        common::Result<std::string> done = run("computer_key", c.args);
        ASSERT_FALSE(done) << *done;
        EXPECT_EQ(done.error().render(),
                  "stopped_by_user: the person pressed Stop on their screen; do not use it again "
                  "in this turn; " +
                      c.sent);
        EXPECT_EQ(actions(), c.actions);
        EXPECT_EQ(events_of_type("key_down"), c.key_pairs);
        EXPECT_EQ(events_of_type("key_up"), c.key_pairs);
        // Nothing began after the press; a key held at the press was let go.
        EXPECT_EQ(event_types_after_stop(), c.after_press);
    }
}

// A menu bar holding `fillers` items before the one carrying cmd+y: the search looks at 3000
// elements at most (the bar, the application menu with its title and Quit item, the File
// title and menu come first: six elements).
std::string write_big_menu_scene(const std::string& folder, int fillers) {
    Json items = {
        {{"generate", {{"count", fillers}, {"template", {{"title", "Item {n}"}}}}}},
        {{"title", "Far"}, {"shortcut", "cmd+y"}},
    };
    Json scene = {
        {"description", "A long File menu."},
        {"front", "com.example.editor"},
        {"apps",
         {{{"name", "Editor"},
           {"bundle_id", "com.example.editor"},
           {"pid", kEditor},
           {"windows",
            {{{"id", 61},
              {"title", "Draft"},
              {"frame", {100, 100, 800, 600}},
              {"elements",
               {{{"role", "AXButton"}, {"title", "Save"}, {"frame", {440, 140, 80, 24}}}}}}}},
           {"menu_bar", {{{"title", "File"}, {"items", items}}}}}}}};
    const std::string path = folder + "/big-menu.json";
    std::ofstream(path) << scene.dump();
    return path;
}

TEST(MenuSearchLimit, TheSearchStopsAfterThreeThousandElements) {
    test_support::TempDir folder;
    struct Case {
        int fillers;
        bool found;
    };
    // "Far" is popped as element 6 + fillers + 1.
    for (const Case& c : {Case{2993, true}, Case{2994, false}}) {
        SCOPED_TRACE(c.fillers);
        test_support::ServedDesktop desktop(
            write_big_menu_scene(folder.path().string(), c.fillers));
        StateStore store;
        const TargetContext context{"s", tool_testing::kEditorApp};
        common::ManualClock clock;
        InputState state;
        ToolCall call{.store = store,
                      .context = context,
                      .guard = [] { return common::Status(); },
                      .activate = [](const AppInfo&, ffi::CfRef) {},
                      .input = {clock, state}};
        const std::uint64_t mark = desktop.log_mark();
        common::Result<std::string> done = execute_tool(call, "computer_key", {{"keys", "cmd+y"}});
        ASSERT_TRUE(done) << done.error().render();
        if (c.found) {
            EXPECT_EQ(*done, "pressed cmd+y (done in the background: Far)");
            EXPECT_EQ(desktop.log_of("action", mark).size(), 1u);
        } else {
            EXPECT_EQ(*done, std::string("pressed cmd+y") + kKeyHint);
            EXPECT_TRUE(desktop.log_of("action", mark).empty());
        }
    }
}

}  // namespace
}  // namespace computer::mac
