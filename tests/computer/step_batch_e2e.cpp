// Step batches through the real helper against a desktop process: limits and validation
// that run nothing, the batch's application and `foreground` handed to its steps, waits and
// their cap, a Stop pressed during a long wait, and the 100 ms between steps, with the
// desktop's log as witness.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "tool_flow_support.h"

namespace {

using common::Json;
using tool_e2e::seconds_between;

const std::string kScene = std::string(NIVRA_SOURCE_DIR) + "/tests/scenes/tool_flow.json";

class BatchesThroughTheHelper : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(helper_.ready());
        state_ = helper_.ok("computer_get_state", {{"app", "Forms"}, {"screenshot", false}});
        save_ = tool_e2e::HelperOnDesktop::number_in(state_, "\"Save\"");
    }
    Json batch(Json steps, Json more = Json::object()) {
        more["app"] = "Forms";
        more["screenshot"] = false;
        more["steps"] = std::move(steps);
        return more;
    }
    Json click_save() const { return {{"tool", "computer_click"}, {"args", {{"element", save_}}}}; }
    std::size_t saves(std::uint64_t since) {
        std::size_t n = 0;
        for (const Json& e : helper_.log_of("behaviour", since))
            n += e.value("text", "") == "saved";
        return n;
    }

    tool_e2e::HelperOnDesktop helper_{kScene};
    Json state_;
    std::uint64_t save_ = 0;
};

TEST_F(BatchesThroughTheHelper, SevenStepsRunAndEightOrNoneRunNothing) {
    std::uint64_t mark = helper_.mark();
    const Json seven = helper_.ok(
        "computer_steps", batch(Json::array({click_save(), click_save(), click_save(), click_save(),
                                             click_save(), click_save(), click_save()})));
    EXPECT_EQ(seven["steps"].size(), 7u);
    EXPECT_EQ(saves(mark), 7u);

    mark = helper_.mark();
    Json eight = Json::array();
    for (int i = 0; i < 8; ++i) eight.push_back(click_save());
    EXPECT_EQ(helper_.error("computer_steps", batch(eight)), "`steps` takes 1 to 7 actions");
    EXPECT_EQ(helper_.error("computer_steps", batch(Json::array())),
              "`steps` takes 1 to 7 actions");
    EXPECT_EQ(helper_.error("computer_steps",
                            batch(Json::array({click_save(),
                                               click_save(),
                                               {{"tool", "computer_drag"},
                                                {"args", {{"from", {{"element", save_}}}}}}}))),
              "step 3: `tool` must be one of computer_click, computer_type, computer_key, "
              "computer_scroll, computer_set_value, computer_action, computer_wait");
    EXPECT_EQ(saves(mark), 0u);
    EXPECT_TRUE(helper_.log_of("event", mark).empty());
}

TEST_F(BatchesThroughTheHelper, StepsGetTheBatchsAppAndForegroundUnlessTheyChooseTheirOwn) {
    const std::uint64_t mark = helper_.mark();
    const Json answer = helper_.ok(
        "computer_steps",
        batch(Json::array(
                  {{{"tool", "computer_key"}, {"args", {{"keys", "tab"}}}},
                   {{"tool", "computer_key"}, {"args", {{"keys", "tab"}, {"foreground", false}}}},
                   {{"tool", "computer_key"},
                    {"args", {{"keys", "tab"}, {"app", "com.example.other"}}}}}),
              {{"foreground", true}}));
    ASSERT_FALSE(answer.contains("step_error")) << answer.value("step_error", "");
    const int forms = state_["app"].value("pid", 0);
    std::vector<std::string> keys;
    for (const Json& e : helper_.log_of("event", mark))
        if (e.value("type", "") == "key_down")
            keys.push_back(e.value("mode", "") +
                           (e.value("pid", 0) == forms ? " Forms" : " other"));
    EXPECT_EQ(keys, (std::vector<std::string>{"hid Forms", "pid Forms", "hid Forms"}));
}

TEST_F(BatchesThroughTheHelper, WaitsAreCappedAtTenSeconds) {
    const Json answer = helper_.ok(
        "computer_steps", batch(Json::array({{{"tool", "computer_wait"}, {"args", {{"ms", 60000}}}},
                                             {{"tool", "computer_wait"}},
                                             {{"tool", "computer_wait"}, {"args", {{"ms", 0}}}}})));
    EXPECT_EQ(answer["steps"], Json::array({"waited 10000ms", "waited 500ms", "waited 0ms"}));
    // The waits, 2 × 100 ms between steps and 350 ms before the capture.
    EXPECT_GE(helper_.took().count(), 10000 + 500 + 200 + 350);
    // Exact on a manual clock in tool_flow_itest.cpp; here a loaded machine's margin, far
    // below the minute an uncapped wait would take.
    EXPECT_LT(helper_.took().count(), 10000 + 500 + 200 + 350 + 4000);
}

TEST_F(BatchesThroughTheHelper, StopDuringALongWaitEndsTheBatchWithinASlice) {
    // The status panel is up from the capture in SetUp.
    ASSERT_TRUE(helper_.status_panel());
    const std::uint64_t mark = helper_.mark();
    auto answer = std::async(std::launch::async, [&] {
        return helper_.ok("computer_steps",
                          batch(Json::array({click_save(),
                                             {{"tool", "computer_wait"}, {"args", {{"ms", 8000}}}},
                                             click_save()})));
    });
    // Once the first step's save is seen, the batch is on its way into the wait.
    const auto saved_by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (saves(mark) == 0 && std::chrono::steady_clock::now() < saved_by)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(saves(mark), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(helper_.press_stop());
    const Json result = answer.get();
    EXPECT_EQ(result["steps"], Json::array({"performed AXPress on"}));
    EXPECT_EQ(result.value("step_error", ""),
              "step 2: stopped_by_user: the person pressed Stop on their screen");
    EXPECT_TRUE(result.contains("tree"));
    EXPECT_EQ(saves(mark), 1u);
    // From the press to the first read of the final capture: at most one slice, then 350 ms
    // (exact on a manual clock in tool_flow_itest.cpp). The upper bound is a loaded machine's
    // margin; a Stop that was not seen would run out the remaining seconds of the wait.
    const std::vector<Json> log = helper_.log(mark);
    auto press = std::ranges::find_if(
        log, [](const Json& e) { return e.value("kind", "") == "panel_click"; });
    ASSERT_NE(press, log.end());
    auto capture =
        std::find_if(press, log.end(), [](const Json& e) { return e.value("kind", "") == "read"; });
    ASSERT_NE(capture, log.end());
    const double after = seconds_between(*press, *capture);
    EXPECT_GE(after, 0.35);
    EXPECT_LT(after, 0.35 + 0.1 + 1.5);
}

TEST_F(BatchesThroughTheHelper, StepsAreAHundredMillisecondsApartAndLaterOutlinesShorter) {
    const std::optional<Json> status = helper_.status_panel();
    ASSERT_TRUE(status);
    const std::uint64_t mark = helper_.mark();
    const Json answer =
        helper_.ok("computer_steps", batch(Json::array({click_save(), click_save()})));
    ASSERT_EQ(answer["steps"].size(), 2u);
    const std::vector<Json> log = helper_.log(mark);
    std::vector<Json> shown, actions, hidden;
    for (const Json& e : log) {
        const std::string kind = e.value("kind", "");
        // The status panel is shown by every step too; the outline is the other panel.
        const bool outline = e.contains("window") && e["window"] != (*status)["id"];
        if (kind == "action") actions.push_back(e);
        if (kind == "panel_hidden" && outline) hidden.push_back(e);
        if (kind == "panel_shown" && outline) shown.push_back(e);
    }
    ASSERT_EQ(actions.size(), 2u);
    ASSERT_GE(hidden.size(), 2u);
    // Outline pauses: 200 ms before the first action, 100 ms before the second.
    auto outline_before = [&](const Json& action) {
        const Json* last = nullptr;
        for (const Json& s : shown)
            if (s.value("seq", 0) < action.value("seq", 0)) last = &s;
        return last ? seconds_between(*last, action) : -1.0;
    };
    EXPECT_GE(outline_before(actions[0]), 0.195);
    EXPECT_LT(outline_before(actions[0]), 0.2 + 0.4);
    EXPECT_GE(outline_before(actions[1]), 0.095);
    EXPECT_LT(outline_before(actions[1]), 0.19);
    // From the first outline taken down to the second action: 100 ms apart, then the outline.
    // The outline goes down on the helper's main thread while the request thread already
    // pauses, so the lower bound counts from the first action, which that thread waited for.
    EXPECT_GE(seconds_between(actions[0], actions[1]), 0.195);
    EXPECT_LT(seconds_between(hidden[0], actions[1]), 0.2 + 0.4);
}

// A Stop pressed while a step types or presses a list of keys ends that step within one
// pacing step, and with it the batch: the answer is the state, the steps before it, and the
// Stop's reason with how much of the step's input went out, which is what the log shows.
TEST_F(BatchesThroughTheHelper, StopDuringTypingOrKeysEndsTheStepAndTheBatch) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "aé😀";  // 300 characters
    std::string tabs = "tab";
    for (int i = 1; i < 40; ++i) tabs += " tab";
    struct Case {
        Json step;
        std::size_t press_after;  // key-downs
        std::string sent;         // "{n}" for the count the log shows
        double pacing;            // seconds: one character, or one combination
    };
    const Case cases[] = {
        {{{"tool", "computer_type"}, {"args", {{"text", text}, {"via", "keys"}}}},
         40,
         "; {n} of 300 characters were typed",
         0.008},
        {{{"tool", "computer_key"}, {"args", {{"keys", tabs}}}},
         5,
         "; {n} of 40 keys were pressed",
         0.015 + 0.030},
    };
    for (const Case& c : cases) {
        const std::string turn = c.step.value("tool", "");
        SCOPED_TRACE(turn);
        // A turn of its own (a Stop holds for the rest of its turn), and the status panel up.
        helper_.ok("computer_get_state", {{"app", "Forms"}, {"screenshot", false}}, turn);
        const std::uint64_t mark = helper_.mark();
        auto answer = std::async(std::launch::async, [&] {
            return helper_.ok("computer_steps",
                              batch(Json::array({click_save(), c.step, click_save()})), turn);
        });
        ASSERT_TRUE(helper_.press_stop_after_key_downs(mark, c.press_after));
        const Json result = answer.get();
        const tool_e2e::KeysAroundStop seen = tool_e2e::keys_around_stop(helper_.log(mark));
        ASSERT_TRUE(seen.pressed);
        std::string sent = c.sent;
        sent.replace(sent.find("{n}"), 3, std::to_string(seen.downs));
        EXPECT_EQ(result["steps"], Json::array({"performed AXPress on"}));
        EXPECT_EQ(result.value("step_error", ""),
                  "step 2: stopped_by_user: the person pressed Stop on their screen" + sent);
        EXPECT_TRUE(result.contains("tree"));
        EXPECT_EQ(saves(mark), 1u);  // the third step never ran
        EXPECT_EQ(seen.ups, seen.downs);
        EXPECT_GE(seen.downs, c.press_after);
        // At most the one under way and the one whose check came just before the helper saw
        // the press (a loaded machine's margin for the click to reach the helper).
        EXPECT_LE(seen.downs_after_press, 2u);
        EXPECT_LE(seen.last_after_press, c.pacing)
            << "downs after the press: " << seen.downs_after_press;
    }
}

TEST_F(BatchesThroughTheHelper, AFailingStepOrAStaleStateIdStopsTheBatch) {
    std::uint64_t mark = helper_.mark();
    const Json failed = helper_.ok(
        "computer_steps", batch(Json::array({click_save(),
                                             {{"tool", "computer_action"},
                                              {"args", {{"element", save_}, {"action", "AXNope"}}}},
                                             click_save()})));
    EXPECT_EQ(failed["steps"], Json::array({"performed AXPress on"}));
    EXPECT_EQ(failed.value("step_error", ""), "step 2 (computer_action): element " +
                                                  std::to_string(save_) +
                                                  " doesn't support AXNope; it supports: AXPress");
    EXPECT_EQ(saves(mark), 1u);

    mark = helper_.mark();
    const Json stale =
        helper_.ok("computer_steps", batch(Json::array({click_save()}), {{"state_id", "s1"}}));
    EXPECT_EQ(stale.value("error", ""), "stale_state");
    EXPECT_FALSE(stale.contains("steps"));
    EXPECT_EQ(saves(mark), 0u);
}

}  // namespace
