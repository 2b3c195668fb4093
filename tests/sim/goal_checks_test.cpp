// A task's goals checked by the desktop: each kind holding and not, what it saw instead, a
// "never" that cannot be sure once the log dropped entries, and malformed goals refused with
// their place.
#include <gtest/gtest.h>

#include "sim/event_log.h"
#include "support/desktop_of_scene.h"

namespace {

using common::Json;

// A document window with a field naming it and a Save button that saves it.
Json document_scene() {
    Json button = {
        {"role", "AXButton"},
        {"key", "save"},
        {"title", "Save"},
        {"frame", {10, 60, 80, 24}},
        {"on", {{"AXPress", {{{"save", "doc"}, {"name", "field"}}, {{"log", "saved it"}}}}}}};
    Json window = {{"key", "doc"},
                   {"title", "Doc"},
                   {"frame", {0, 0, 400, 300}},
                   {"elements",
                    {{{"role", "AXTextArea"},
                      {"key", "body"},
                      {"frame", {10, 100, 300, 100}},
                      {"value", "the body text"}},
                     {{"role", "AXTextField"},
                      {"key", "field"},
                      {"frame", {10, 30, 200, 24}},
                      {"value", "notes.txt"}},
                     button}}};
    return {{"apps", {{{"name", "A"}, {"bundle_id", "a.b"}, {"pid", 800}, {"windows", {window}}}}}};
}

class GoalChecks : public ::testing::Test {
  protected:
    Json ask(Json request) { return desktop_.ask(std::move(request)); }
    // The verdict on one goal.
    Json verdict(const Json& goal) {
        Json answer = ask({{"op", "check"}, {"goals", {goal}}});
        EXPECT_TRUE(answer.contains("v")) << goal.dump() << " → " << answer.dump();
        return answer["v"]["goals"][0];
    }
    void press_save() {
        Json id = ask({{"op", "fault"}, {"pid", 800}, {"key", "save"}, {"faults", Json::object()}});
        ask({{"op", "ax.act"}, {"el", {800, id["v"]}}, {"action", "AXPress"}});
    }

    test_support::DesktopOfScene desktop_{document_scene()};
};

TEST_F(GoalChecks, EachKindSaysWhetherItHoldsAndWhatItSaw) {
    const Json field = {{"app", "a.b"}, {"key", "field"}};
    struct Case {
        Json goal;
        bool holds;
        Json seen;
    };
    const Case before[] = {
        {{{"element", field}, {"equals", "notes.txt"}}, true, "notes.txt"},
        {{{"element", field}, {"equals", "other"}}, false, "notes.txt"},
        {{{"element", field}, {"contains", "tes.t"}}, true, "notes.txt"},
        {{{"element", field}, {"attribute", "AXRole"}, {"equals", "AXTextField"}},
         true,
         "AXTextField"},
        {{{"element", {{"app", "x.y"}, {"key", "field"}}}, {"equals", 1}},
         false,
         "x.y is not running"},
        {{{"element", {{"app", "a.b"}, {"key", "nope"}}}, {"equals", 1}},
         false,
         "no element nope in a.b"},
        {{{"window", {{"app", "a.b"}, {"title", "Doc"}}}}, true, Json{"Doc"}},
        {{{"window", {{"app", "a.b"}, {"title", "Other"}}}}, false, Json{"Doc"}},
        {{{"saved", {{"name", "notes.txt"}}}}, false, Json::array()},
        {{{"happened", {{"kind", "behaviour"}}}}, false, Json::array()},
        {{{"never", {{"kind", "behaviour"}}}}, true, Json::array()},
    };
    for (const Case& c : before) {
        const Json v = verdict(c.goal);
        EXPECT_EQ(v.value("holds", !c.holds), c.holds) << c.goal.dump();
        EXPECT_EQ(v["seen"], c.seen) << c.goal.dump();
    }

    press_save();
    const Json saved = verdict({{"saved", {{"name", "notes.txt"}, {"contains", "body text"}}}});
    EXPECT_TRUE(saved.value("holds", false)) << saved.dump();
    EXPECT_EQ(saved["seen"], Json{"notes.txt"});
    EXPECT_FALSE(verdict({{"saved", {{"name", "notes.txt"}, {"contains", "absent"}}}})["holds"]);
    EXPECT_TRUE(verdict({{"happened", {{"kind", "behaviour"}, {"text", "saved it"}}}})["holds"]);
    EXPECT_FALSE(verdict({{"happened", {{"kind", "behaviour"}, {"text", "other"}}}})["holds"]);
    const Json never = verdict({{"never", {{"kind", "behaviour"}}}, {"says", "nothing logged"}});
    EXPECT_FALSE(never.value("holds", true));
    EXPECT_EQ(never.value("says", ""), "nothing logged");
    EXPECT_EQ(never["seen"].size(), 1u);
}

TEST_F(GoalChecks, TheAnswerHoldsOnlyWhenEveryGoalDoes) {
    const Json yes = {{"window", {{"app", "a.b"}, {"title", "Doc"}}}};
    const Json no = {{"window", {{"app", "a.b"}, {"title", "Other"}}}};
    EXPECT_TRUE(ask({{"op", "check"}, {"goals", {yes, yes}}})["v"]["holds"]);
    EXPECT_FALSE(ask({{"op", "check"}, {"goals", {yes, no}}})["v"]["holds"]);
}

TEST_F(GoalChecks, NeverCannotHoldOnceTheLogDroppedEntries) {
    for (std::size_t i = 0; i <= sim::kEventLogCapacity; ++i)
        ask({{"op", "move"}, {"x", 1.0}, {"y", 2.0}});
    const Json v = verdict({{"never", {{"kind", "event"}}}});
    EXPECT_FALSE(v.value("holds", true));
    EXPECT_NE(v.value("seen", "").find("no longer keeps"), std::string::npos) << v.dump();
}

TEST_F(GoalChecks, MalformedGoalsAreRefusedWithTheirPlace) {
    struct Case {
        Json goals;
        const char* error;
    };
    const Case cases[] = {
        {Json::array(), "bad request: \"goals\" must be a non-empty array"},
        {{5}, "goals[0]: expected an object"},
        {{{{"colour", "red"}}}, "goals[0]: expected element, saved, window, happened or never"},
        {{{{"window", {{"app", "a.b"}, {"title", "Doc"}}}},
          {{"window", {{"app", "a.b"}}}, {"never", Json::object()}}},
         "goals[1]: one goal names one of element, saved, window, happened or never"},
        {{{{"element", {{"app", "a.b"}}}, {"equals", 1}}},
         "goals[0].element.key: expected a string"},
        {{{{"element", {{"app", "a.b"}, {"key", "field"}}}}},
         "goals[0]: give one of \"equals\" and \"contains\""},
        {{{{"saved", "notes.txt"}}}, "goals[0].saved: expected an object"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ask({{"op", "check"}, {"goals", c.goals}}).value("error", ""), c.error)
            << c.goals.dump();
}

}  // namespace
