// Target resolution on hand-made states: which arguments name an element and which a point,
// and the messages for the rest. (Elements without a recorded frame are read live; that is
// shown against a desktop in input_itest.cpp.)
#include "computer/mac/target.h"

#include <gtest/gtest.h>

#include <string>

#include "common/json.h"
#include "computer/ffi/cf.h"

namespace {

namespace ffi = computer::ffi;
using common::Json;
using computer::mac::AppInfo;
using computer::mac::Elem;
using computer::mac::ElementTarget;
using computer::mac::PointTarget;
using computer::mac::Rect;
using computer::mac::State;
using computer::mac::StateStore;
using computer::mac::Target;
using computer::mac::TargetContext;

const AppInfo kNotes{.name = "Notes", .bundle_id = "com.example.notes", .aliases = {}, .pid = 501};
constexpr const char* kEither = "pass either `element` or both `x` and `y`";

// Keeps one state, s1, under session "s": a window at (100, 50) with a screenshot at scale 2, and
// three elements with recorded frames. Because the frames are recorded, resolving them needs no
// live application.
class Targets : public ::testing::Test {
  protected:
    void SetUp() override {
        State state;
        state.window = ffi::make_cf_string("window");
        state.frame = Rect{100, 50, 800, 600};
        state.has_screenshot = true;
        state.scale = 2.0;
        state.state_id = computer::mac::next_state_id(store_);
        state.elems.push_back(Elem{Rect{10, 20, 100, 40}, ffi::make_cf_string("button")});
        state.elems.push_back(Elem{Rect{0, 0, 5, 3}, ffi::make_cf_string("field")});
        // The odd width and height put the centre on half points, (200 + 11 / 2, 300 + 7 / 2) =
        // (205.5, 303.5), so a centre cut to whole numbers would be noticed.
        state.elems.push_back(Elem{Rect{200, 300, 11, 7}, ffi::make_cf_string("third")});
        computer::mac::store_state(store_, context_, std::move(state));
    }

    // "element N at (x, y)", "point (x, y)" or the error.
    std::string resolve(const Json& args, std::string_view session = "s") {
        const TargetContext context{session, kNotes};
        common::Result<Target> target = computer::mac::resolve_target(store_, context, args);
        if (!target) return target.error().render();
        ffi::Point p = computer::mac::target_point(*target);
        std::string at = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        if (const auto* element = std::get_if<ElementTarget>(&*target)) {
            return ffi::cf_string(element->element.get()).value_or("?") + " at " + at;
        }
        return "point " + at;
    }

    StateStore store_;
    TargetContext context_{"s", kNotes};
};

TEST_F(Targets, ElementOrPointByTheShapeOfTheArguments) {
    struct Case {
        const char* args;
        std::string expected;
    };
    // An element counts only as a non-negative integer, and x and y only as numbers; values of
    // another type are treated as absent. So element 3 with "x": "10" is still an element, while
    // element -1 or 2.0 beside x 5 and y 6 gives the point (100 + 5 / 2, 50 + 6 / 2) = (102.5,
    // 53). An element together with even one numeric coordinate is refused. Element 0 has the
    // right type, so it fails in the lookup with a stale state and not with the message about
    // shape.
    const std::vector<Case> cases = {
        {R"({"element": 1})", "button at (60.000000, 40.000000)"},
        {R"({"element": 3})", "third at (205.500000, 303.500000)"},
        {R"({"element": 3, "x": 10})", kEither},
        {R"({"element": 3, "y": 1.5})", kEither},
        {R"({"element": 3, "x": "10"})", "third at (205.500000, 303.500000)"},
        {R"({"element": 3, "x": null, "y": true})", "third at (205.500000, 303.500000)"},
        {R"({"element": -1, "x": 5, "y": 6})", "point (102.500000, 53.000000)"},
        {R"({"element": 2.0, "x": 5, "y": 6})", "point (102.500000, 53.000000)"},
        {R"({"element": "1", "x": 0, "y": 0})", "point (100.000000, 50.000000)"},
        {R"({"x": 1600, "y": 1200.0})", "point (900.000000, 650.000000)"},
        {R"({"x": 5})", kEither},
        {R"({"x": 5, "y": "6"})", kEither},
        {R"({})", kEither},
        {R"({"element": 0})", "stale_state: element 0 is not in state s1"},
        {R"({"element": 4})", "stale_state: element 4 is not in state s1"},
        {R"({"x": 1601, "y": 10})", "(1601, 10) is outside the window's screenshot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Arguments are parsed from text so that 2.0 and 1200.0 arrive as floating-point numbers;
        // a row must hold valid JSON, since the result is dereferenced unchecked.
        EXPECT_EQ(resolve(*common::parse_json(c.args)), c.expected);
    }
}

// The state is stored under "s" only. The element and the point take different paths through the
// store, so the two messages differ.
TEST_F(Targets, AnotherSessionHasNoState) {
    EXPECT_EQ(resolve(Json{{"element", 1}}, "other"),
              "no state for this app yet; call computer_get_state first");
    EXPECT_EQ(resolve(Json{{"x", 1}, {"y", 1}}, "other"),
              "no screenshot of this app yet; call computer_get_state first");
}

TEST_F(Targets, DragEndsAreRequiredObjectsAndTheirFailuresNameTheEnd) {
    // A null text stands for an argument that was not passed and becomes a null pointer for
    // point_arg. The parsed value lives in this lambda, so the pointer stays valid during the
    // call.
    auto end = [&](const char* text, std::string_view name) -> std::string {
        std::optional<Json> value;
        if (text != nullptr) value = *common::parse_json(text);
        common::Result<ffi::Point> p =
            computer::mac::point_arg(store_, context_, value ? &*value : nullptr, name);
        if (!p) return p.error().render();
        return std::to_string(p->x) + "," + std::to_string(p->y);
    };
    EXPECT_EQ(end(nullptr, "from"), "`from` is required");
    // A value that is present but not an object is reported like a missing one.
    EXPECT_EQ(end("12", "to"), "`to` is required");
    EXPECT_EQ(end(R"({"element": 1})", "from"), "60.000000,40.000000");
    // The pixel is halved and added to the window origin: (100 + 120 / 2, 50 + 300 / 2) = (160,
    // 200).
    EXPECT_EQ(end(R"({"x": 120, "y": 300})", "to"), "160.000000,200.000000");
    // Once the argument is an object, failures of the target itself come through unchanged behind
    // the name of the end, so the agent can tell which end to correct.
    EXPECT_EQ(end(R"({})", "from"), "`from`: pass either `element` or both `x` and `y`");
    EXPECT_EQ(end(R"({"element": 9})", "to"), "`to`: stale_state: element 9 is not in state s1");
}

TEST_F(Targets, AScrollWithoutTargetAimsAtTheWindowCentre) {
    common::Result<ffi::Point> centre = computer::mac::window_centre(store_, context_);
    ASSERT_TRUE(centre);
    // The centre comes from the frame in screen points, without the scale: (100 + 800 / 2, 50 +
    // 600 / 2) = (500, 350).
    EXPECT_EQ(*centre, (ffi::Point{500, 350}));
    const TargetContext other{"other", kNotes};
    EXPECT_EQ(computer::mac::window_centre(store_, other).error().render(),
              "call computer_get_state first");
    // A state with no frame is now stored where there was none before; the message stays the same,
    // as a fresh capture is the advice in both cases.
    State frameless;
    frameless.state_id = computer::mac::next_state_id(store_);
    computer::mac::store_state(store_, other, std::move(frameless));
    EXPECT_EQ(computer::mac::window_centre(store_, other).error().render(),
              "call computer_get_state first");
}

}  // namespace
