// computer_get_state through the real helper against desktops started from test scenes: the
// walk's role rules and limits, the tree text of a whole window, window choice and the
// failures a capture reports.
#include <gtest/gtest.h>

#include <string>

#include "support/desktop_and_helper.h"

namespace {

using common::Json;
using test_support::DesktopAndHelper;

// Takes the arguments by value, so a case's own object stays as it was: {"app": "Walker"} goes in
// and {"app": "Walker", "screenshot": false} comes out. A "screenshot" member that is already
// there is overwritten.
Json no_screenshot(Json args) {
    args["screenshot"] = false;
    return args;
}

// The tree is compared as one string, which pins the order, the two spaces of indentation per
// level and the numbering together. The numbers in brackets run through the printed lines from top
// to bottom, a child directly after its parent, so an element that prints no line also uses up no
// number.
TEST(GetStateE2e, WalkRulesOnARealWindow) {
    DesktopAndHelper desktop("walk.json");
    ASSERT_TRUE(desktop.ready());
    const Json state = desktop.get_state(no_screenshot({{"app", "Walker"}}));
    // A failed capture comes back as a plain message string, not as an object. Stopping here
    // prints that message, where indexing the string by member name would only raise a type error.
    ASSERT_TRUE(state.is_object()) << state;
    // The untitled group passes its text field through one level up; blank descriptions,
    // empty static texts, bare images, empty frames, the scrolled-away row and the destroyed
    // button leave no line; of two focus claims only the application's focused element counts.
    EXPECT_EQ(state["tree"],
              "window \"Doc\" [1]\n"
              "  toolbar [2]\n"
              "    button [3]\n"
              "    button [4]\n"
              "  textfield value=\"\" [5]\n"
              "  group \"Sidebar\" [6]\n"
              "  statictext \"Total: 5\" [7]\n"
              "  image \"logo\" [8]\n"
              "  button \"Inside\" [9]\n"
              "  table [10]\n"
              "    row [11]\n"
              "      cell \"Edge cell\" [12]\n"
              "  textfield \"Stale\" value=\"a\" [13]\n"
              "  textfield \"Current\" value=\"b\" focused [14]\n"
              "  slider \"One\" value=\"1\" [15]\n"
              "  slider \"Quarter\" value=\"0.25\" [16]\n"
              "  slider \"Point\" [17]\n");
    // Equals the last number in the tree: seventeen printed lines, the window's own line included.
    EXPECT_EQ(state["elements"], 17);
    EXPECT_EQ(state["truncated"], false);
    // Each test starts its own desktop and helper, so the first successful capture of a test gets
    // s1.
    EXPECT_EQ(state["state_id"], "s1");
    EXPECT_EQ(Json::parse(common::to_json(state["window"])),
              (Json{{"id", 6001}, {"title", "Doc"}}));
    EXPECT_EQ(state["app"],
              (Json{{"bundle_id", "com.example.walker"}, {"name", "Walker"}, {"pid", 610}}));
    // Exactly these members without a screenshot.
    std::vector<std::string> keys;
    // The expected names are in alphabetical order, the order in which the object yields them.
    // Comparing the whole list makes an additional member fail just as a missing one does.
    for (const auto& [key, value] : state.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"app", "elements", "state_id", "tree", "truncated",
                                              "window"}));
}

// Each limit is approached from both sides. Depth counts groups that print no line: the button
// under 59 of them is still reported, as [2], and under 60 it is gone and the result says
// truncated.
TEST(GetStateE2e, LimitsOfDepthAndElements) {
    DesktopAndHelper desktop("walk.json");
    ASSERT_TRUE(desktop.ready());
    struct Case {
        const char* name;
        Json args;
        std::string tree_end;
        int elements;
        bool truncated;
    };
    // The window line is an element too, so 80 buttons make 81 elements. With room for 50 the
    // window takes [1], B1 takes [2] and the last button to fit is B49 at [50]. Asking for 10
    // gives the same result as asking for 50, so 50 is the smallest limit in effect.
    const Case cases[] = {
        {"59 groups above the button", {{"window", 6002}}, "  button \"Deep\" [2]\n", 2, false},
        {"60 groups: the button is too deep",
         {{"window", 6003}},
         "window \"Deep 60\" [1]\n",
         1,
         true},
        {"80 buttons, max_elements 50",
         {{"window", 6004}, {"max_elements", 50}},
         "  button \"B49\" [50]\n",
         50,
         true},
        {"max_elements 10 counts as 50",
         {{"window", 6004}, {"max_elements", 10}},
         "  button \"B49\" [50]\n",
         50,
         true},
        {"all 80 within the default", {{"window", 6004}}, "  button \"B80\" [81]\n", 81, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json args = no_screenshot(c.args);
        // The app is given by its bundle identifier here and by its name in the other tests; both
        // forms find it.
        args["app"] = "com.example.walker";
        const Json state = desktop.get_state(args);
        ASSERT_TRUE(state.is_object()) << state;
        EXPECT_TRUE(state["tree"].get<std::string>().ends_with(c.tree_end)) << state["tree"];
        EXPECT_EQ(state["elements"], c.elements);
        EXPECT_EQ(state["truncated"], c.truncated);
    }
}

TEST(GetStateE2e, WindowChoiceAndFailures) {
    DesktopAndHelper desktop("walk.json");
    ASSERT_TRUE(desktop.ready());
    const Json untitled = desktop.get_state(no_screenshot({{"app", "Walker"}, {"window", 6005}}));
    ASSERT_TRUE(untitled.is_object()) << untitled;
    // An empty title is still reported as a member of the window, while the tree line leaves the
    // quotes out altogether.
    EXPECT_EQ(untitled["window"]["title"], "");
    EXPECT_EQ(untitled["tree"], "window [1]\n  button \"Untitled window's button\" [2]\n");

    // A failure is the bare message in place of the state object. Window 0 is looked up like any
    // other number and not taken as "no window given", and an unknown app name is quoted back with
    // its spaces untouched.
    const std::pair<Json, std::string> failures[] = {
        {{{"app", "Walker"}, {"window", 0}}, "window 0 not found; see computer_list_apps"},
        {{{"app", "Walker"}, {"window", 6401}}, "window 6401 not found; see computer_list_apps"},
        {{{"app", "Opaque"}},
         "the app has no window on this Space; open one (computer_open_app) or switch to it"},
        {{{"app", "Windowless"}},
         "`Windowless` is not running with a window; see computer_list_apps, or start it with "
         "computer_open_app"},
        {{{"app", " no such app "}},
         "` no such app ` is not running with a window; see computer_list_apps, or start it "
         "with computer_open_app"},
        {Json::object(), "`app` is required (a bundle_id or name from computer_list_apps)"},
    };
    for (const auto& [args, message] : failures) {
        SCOPED_TRACE(args.dump());
        EXPECT_EQ(desktop.get_state(no_screenshot(args)), message);
    }
    // Failed captures took no identifier.
    const Json next = desktop.get_state(no_screenshot({{"app", "Walker"}}));
    // The capture of window 6005 took s1 and six failures followed, so s2 shows that none of them
    // used up a number.
    EXPECT_EQ(next["state_id"], "s2");
}

TEST(GetStateE2e, AccessibilityPermissionComesFirst) {
    DesktopAndHelper desktop("walk.json");
    ASSERT_TRUE(desktop.ready());
    ASSERT_TRUE(desktop.try_verb({{"op", "permission"}, {"name", "accessibility"}, {"on", false}}));
    // This request does not switch the screenshot off, and the missing Accessibility permission is
    // still what gets reported.
    EXPECT_EQ(desktop.get_state({{"app", "Walker"}}),
              "permission_missing: accessibility. Grant this app Accessibility in System "
              "Settings → Privacy & Security (computer.permissions {request: true} opens it).");
    ASSERT_TRUE(desktop.try_verb({{"op", "permission"}, {"name", "accessibility"}, {"on", true}}));
    // The grant takes effect in the helper that is already running, and s1 shows that the refused
    // call took no identifier.
    EXPECT_EQ(desktop.get_state(no_screenshot({{"app", "Walker"}}))["state_id"], "s1");
    // Identifiers are shared by every session and application.
    EXPECT_EQ(desktop.get_state(no_screenshot({{"app", "Walker"}, {"window", 6002}}),
                                "other")["state_id"],
              "s2");
}

TEST(GetStateE2e, ReportWindowTreeText) {
    DesktopAndHelper desktop("report.json");
    ASSERT_TRUE(desktop.ready());
    const Json state = desktop.get_state(no_screenshot({{"app", "Reports"}}));
    ASSERT_TRUE(state.is_object()) << state;
    // State words such as disabled, checked, focused and selected follow the texts of their line.
    // The secure field prints no value, and line breaks inside a value are written as \n, so one
    // element stays on one line of the tree.
    EXPECT_EQ(state["tree"],
              "window \"Report\" [1]\n"
              "  toolbar [2]\n"
              "    button \"Share\" [3]\n"
              "    button \"Undo\" disabled [4]\n"
              "  searchfield value=\"\" placeholder=\"Search\" focused [5]\n"
              "  checkbox \"Bold\" checked [6]\n"
              "  statictext \"Total: 5\" [7]\n"
              "  popupbutton \"Font\" value=\"Helvetica\" [8]\n"
              "  button \"OK\" desc=\"Confirm\" [9]\n"
              "  securetextfield [10]\n"
              "  textarea value=\"Dear Ann,\\n\\nThanks\" [11]\n"
              "  row selected [12]\n");
}

}  // namespace
