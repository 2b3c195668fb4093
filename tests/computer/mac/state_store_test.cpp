/*
 * Exercises the store that keeps one captured state per session and application, and the lookups
 * built on it. Each test takes an identifier from the store's counter, puts a hand-made state in
 * under a context, then asks for the state, an element by number or the screen point behind a
 * screenshot pixel. The identifiers come from the store itself, so the order of the calls decides
 * which one a message names. The CF strings stand in for live elements, so no desktop is needed.
 */
#include "computer/mac/state_store.h"

#include <gtest/gtest.h>

#include <string>

#include "computer/ffi/cf.h"

namespace {

namespace ffi = computer::ffi;
using computer::mac::AppInfo;
using computer::mac::Elem;
using computer::mac::Rect;
using computer::mac::ScreenPoint;
using computer::mac::State;
using computer::mac::StateStore;
using computer::mac::TargetContext;

const AppInfo kEditor{
    .name = "Editor", .bundle_id = "com.example.editor", .aliases = {}, .pid = 10};
const AppInfo kMail{.name = "Mail", .bundle_id = "com.example.mail", .aliases = {}, .pid = 11};

// Takes the next identifier from the store, so every call advances the counter even if the state
// is not stored afterwards. Element i gets x = i and the text "element i", so a lookup that is off
// by one shows up in both the frame and the text.
State state_with(StateStore& store, std::size_t elements, std::optional<Rect> frame = std::nullopt,
                 bool has_screenshot = false, double scale = 1.0) {
    State state;
    state.window = ffi::make_cf_string("window");
    state.frame = frame;
    state.has_screenshot = has_screenshot;
    state.scale = scale;
    state.state_id = computer::mac::next_state_id(store);
    for (std::size_t i = 1; i <= elements; ++i) {
        state.elems.push_back(
            Elem{Rect{double(i), 0, 1, 1}, ffi::make_cf_string("element " + std::to_string(i))});
    }
    return state;
}

TEST(StateStore, IdentifiersComeFromOneCounter) {
    StateStore store;
    EXPECT_EQ(computer::mac::next_state_id(store), "s1");
    EXPECT_EQ(computer::mac::next_state_id(store), "s2");
    EXPECT_EQ(computer::mac::next_state_id(store), "s3");
    // A second store starts again at s1, which shows that the counter belongs to the store and is
    // not shared by the process.
    StateStore fresh;
    EXPECT_EQ(computer::mac::next_state_id(fresh), "s1");
}

TEST(StateStore, StatesAreKeptPerSessionAndApplication) {
    StateStore store;
    computer::mac::store_state(store, TargetContext{"b", kEditor}, state_with(store, 3));
    computer::mac::store_state(store, TargetContext{"a", kMail}, state_with(store, 3));
    // This context shares its session with one stored state and its application with the other, so
    // a key made of just one half would wrongly find something.
    const TargetContext a_editor{"a", kEditor};
    EXPECT_EQ(computer::mac::lookup_state(store, a_editor), nullptr);
    auto element = computer::mac::state_element(store, a_editor, 1);
    ASSERT_FALSE(element);
    EXPECT_EQ(element.error().render(), "no state for this app yet; call computer_get_state first");
    auto point = computer::mac::screenshot_to_screen(store, a_editor, 1, 1);
    ASSERT_FALSE(point);
    EXPECT_EQ(point.error().render(),
              "no screenshot of this app yet; call computer_get_state first");

    // The bundle identifier is compared exactly, not by name or case.
    AppInfo renamed = kEditor;
    renamed.name = "Other";
    EXPECT_NE(computer::mac::lookup_state(store, TargetContext{"b", renamed}), nullptr);
    renamed.bundle_id = "COM.example.editor";
    EXPECT_EQ(computer::mac::lookup_state(store, TargetContext{"b", renamed}), nullptr);
}

TEST(StateStore, ElementNumbersCountFromOne) {
    StateStore store;
    // Uses up s1 to s3 so that the stored state becomes s4, the identifier expected in the
    // messages below.
    for (int i = 0; i < 3; ++i) (void)computer::mac::next_state_id(store);
    const TargetContext context{"a", kEditor};
    computer::mac::store_state(store, context, state_with(store, 12));
    auto twelve = computer::mac::state_element(store, context, 12);
    ASSERT_TRUE(twelve);
    EXPECT_EQ(ffi::cf_string(twelve->element.get()), "element 12");
    EXPECT_EQ(twelve->frame, (Rect{12, 0, 1, 1}));
    // With twelve elements the valid numbers are 1 to 12: 0 and 13 lie just outside, and the
    // largest 64-bit number would expose arithmetic that wraps.
    for (std::uint64_t n : {std::uint64_t{0}, std::uint64_t{13}, ~std::uint64_t{0}}) {
        SCOPED_TRACE(n);
        auto missing = computer::mac::state_element(store, context, n);
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error().render(),
                  "stale_state: element " + std::to_string(n) + " is not in state s4");
    }
}

TEST(StateStore, ANewCaptureReplacesTheOldState) {
    StateStore store;
    const TargetContext context{"a", kEditor};
    // The first capture takes s1 and has two elements, the second takes s2 and has one. Element 2
    // failing afterwards shows that nothing of the old state is merged into the new one.
    State first = state_with(store, 2);
    computer::mac::store_state(store, context, std::move(first));
    computer::mac::store_state(store, context, state_with(store, 1));
    const State* now = computer::mac::lookup_state(store, context);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->state_id, "s2");
    EXPECT_EQ(now->elems.size(), 1u);
    EXPECT_FALSE(computer::mac::state_element(store, context, 2));
}

TEST(StateStore, ScreenshotPointsMapIntoTheWindow) {
    StateStore store;
    const TargetContext context{"a", kEditor};
    computer::mac::store_state(store, context,
                               state_with(store, 1, Rect{100, 50, 800, 600}, true, 2.0));
    struct Case {
        double x, y;
        std::optional<ScreenPoint> screen;
        const char* error;
    };
    // At scale 2 the 800 x 600 window gives a 1600 x 1200 screenshot, and a pixel maps to the
    // window origin plus pixel / 2: (640, 400) becomes (100 + 320, 50 + 200) = (420, 250). The far
    // edge 1600 is still inside, 1601 is not. Messages show rounded numbers with halves going to
    // the even neighbour, so 2.5 prints as 2 and -0.4 as -0, while -0.0 itself counts as inside.
    const Case cases[] = {
        {0, 0, ScreenPoint{100, 50}, nullptr},
        {1600, 1200, ScreenPoint{900, 650}, nullptr},
        {640, 400, ScreenPoint{420, 250}, nullptr},
        {1601, 10, std::nullopt, "(1601, 10) is outside the window's screenshot"},
        {-0.4, 10, std::nullopt, "(-0, 10) is outside the window's screenshot"},
        {2.5, 1300, std::nullopt, "(2, 1300) is outside the window's screenshot"},
        {-0.0, -0.0, ScreenPoint{100, 50}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        auto got = computer::mac::screenshot_to_screen(store, context, c.x, c.y);
        // The error pointer is null in rows that expect a point, so it may be read only in the
        // other branch.
        if (c.screen) {
            ASSERT_TRUE(got) << got.error().render();
            EXPECT_EQ(*got, *c.screen);
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error().render(), c.error);
        }
    }
}

TEST(StateStore, CoordinatesNeedAScreenshotAndAFrame) {
    StateStore store;
    const TargetContext context{"a", kEditor};
    const char* message =
        "coordinates need a screenshot; call computer_get_state with screenshot: true";
    // First a frame without a screenshot, then a screenshot without a frame: either gap gives the
    // same message.
    computer::mac::store_state(store, context, state_with(store, 1, Rect{0, 0, 10, 10}, false));
    auto got = computer::mac::screenshot_to_screen(store, context, 1, 1);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().render(), message);
    computer::mac::store_state(store, context, state_with(store, 1, std::nullopt, true));
    got = computer::mac::screenshot_to_screen(store, context, 1, 1);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().render(), message);
}

TEST(StateStore, Frame16By10ScreenshotCentre) {
    // 800 x 500 points captured at 1600 x 1000 and shrunk to 1280 x 800: scale 1.6.
    StateStore store;
    const TargetContext context{"a", kEditor};
    // The scale is 1280 / 800 = 1.6 pixels per point, so the centre pixel (640, 400) maps to (640
    // / 1.6, 400 / 1.6) = (400, 250).
    computer::mac::store_state(store, context,
                               state_with(store, 1, Rect{0, 0, 800, 500}, true, 1280.0 / 800.0));
    auto got = computer::mac::screenshot_to_screen(store, context, 640, 400);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (ScreenPoint{400, 250}));
}

}  // namespace
