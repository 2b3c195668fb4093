// The click rules apart from any desktop: how many clicks the arguments ask for, which
// accessibility action a click chooses, and the sentences.
#include <gtest/gtest.h>

#include "common/json.h"
#include "computer/mac/ax_click.h"
#include "computer/mac/tool_click.h"

namespace computer::mac {
namespace {

using common::Json;

// The rule has two stages: the first of count and clicks that is present is used if it is a
// non-negative integer; otherwise double decides, giving 2 for true and 1 for anything else.
TEST(ClickCount, TheFirstPresentCountDecidesElseDouble) {
    struct Case {
        Json args;
        std::uint32_t clicks;
    };
    // Presence matters more than usefulness: a null, negative, text or floating count still hides
    // clicks, so "2" with clicks 3 gives 1. Zero is a valid count and is passed on as 0. The last
    // row is 2^32 + 2, which keeps only its low 32 bits and becomes 2.
    const std::vector<Case> cases = {
        {Json::object(), 1},
        {{{"count", 2}}, 2},
        {{{"clicks", 3}}, 3},
        {{{"count", 0}}, 0},
        {{{"count", 5}}, 5},
        {{{"count", 2}, {"clicks", 3}}, 2},
        {{{"double", true}}, 2},
        {{{"double", false}}, 1},
        {{{"double", "yes"}}, 1},
        // A present count of another type is not replaced by `clicks`: `double` decides.
        {{{"count", "2"}, {"double", true}}, 2},
        {{{"count", "2"}, {"clicks", 3}}, 1},
        {{{"count", -1}, {"clicks", 3}, {"double", true}}, 2},
        {{{"count", 2.0}}, 1},
        {{{"count", nullptr}, {"clicks", 3}}, 1},
        {{{"count", 2}, {"double", true}}, 2},
        {{{"clicks", 4}, {"double", false}}, 4},
        // Taken as an unsigned 32-bit number.
        {{{"count", 4294967298ULL}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        EXPECT_EQ(click_count(c.args), c.clicks);
    }
}

TEST(AxClickAction, ALeftClickPrefersPressThenConfirmPickOpenAndARightClickShowsTheMenu) {
    using Actions = std::vector<std::string>;
    struct Case {
        Actions actions;
        const char* button;
        std::uint32_t count;
        std::optional<std::string> chosen;
    };
    // The order of preference is fixed and does not follow the element's own list, so AXPress wins
    // even when it comes last. Names are compared with their case, so "axpress" is not found. An
    // action stands for exactly one click: counts of 0 and 2 choose none, even where the action is
    // offered. A middle click has no matching action.
    const std::vector<Case> cases = {
        {{"AXPress"}, "left", 1, "AXPress"},
        {{"AXOpen", "AXPick", "AXConfirm", "AXPress"}, "left", 1, "AXPress"},
        {{"AXOpen", "AXPick", "AXConfirm"}, "left", 1, "AXConfirm"},
        {{"AXOpen", "AXPick"}, "left", 1, "AXPick"},
        {{"AXShowMenu", "AXOpen"}, "left", 1, "AXOpen"},
        {{"AXShowMenu"}, "left", 1, std::nullopt},
        {{"axpress"}, "left", 1, std::nullopt},
        {{}, "left", 1, std::nullopt},
        {{"AXPress"}, "left", 2, std::nullopt},
        {{"AXPress"}, "left", 0, std::nullopt},
        {{"AXPress", "AXShowMenu"}, "right", 1, "AXShowMenu"},
        {{"AXPress"}, "right", 1, std::nullopt},
        {{"AXShowMenu"}, "right", 2, std::nullopt},
        {{"AXPress", "AXShowMenu"}, "middle", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        // The actions, button and count are all in the trace, because several rows expect the same
        // outcome and could not be told apart by it.
        SCOPED_TRACE(testing::Message()
                     << c.button << " x" << c.count << " " << testing::PrintToString(c.actions));
        EXPECT_EQ(ax_click_action(c.actions, c.button, c.count), c.chosen);
    }
}

TEST(ClickSentences, PostedClicksSayModeButtonTimesPointAndTheHint) {
    struct Case {
        bool foreground;
        const char* button;
        std::uint32_t count;
        ffi::Point at;
        std::string sentence;
    };
    const std::string hint = "; if nothing changed, retry with foreground: true";
    // The times are written only above one, so 0 and 1 read alike. Coordinates are rounded to
    // whole numbers with halves going to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12,
    // while -0.4 keeps its sign as -0. The hint follows background clicks only.
    const std::vector<Case> cases = {
        {false, "left", 1, {480, 152}, "background left click at (480, 152) screen points" + hint},
        {false, "left", 0, {480, 152}, "background left click at (480, 152) screen points" + hint},
        {false,
         "right",
         2,
         {10.5, 11.5},
         "background right click x2 at (10, 12) screen points" + hint},
        {true, "middle", 5, {-0.4, 99.6}, "foreground middle click x5 at (-0, 100) screen points"},
        {true, "left", 1, {0, 0}, "foreground left click at (0, 0) screen points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(posted_click_sentence(c.foreground, c.button, c.count, c.at), c.sentence);
    }
}

// The first argument is the sentence of the click on an element, which is why "performed AXPress
// on" ends openly: the role and the place complete it.
TEST(ClickSentences, AClickHandledAtAPointNamesTheRole) {
    EXPECT_EQ(at_point_sentence("performed AXPress on", "button"),
              "performed AXPress on the button at that point");
    EXPECT_EQ(at_point_sentence("selected", "row"), "selected the row at that point");
    // The role is inserted as it comes, so an empty one leaves two spaces in a row.
    EXPECT_EQ(at_point_sentence("selected", ""), "selected the  at that point");
}

}  // namespace
}  // namespace computer::mac
