// Tool calls through the real helper against a desktop process, with the desktop's log as
// witness: what a refused call read and sent (nothing), what the panels showed, and the
// fixed pauses between the outline, the action and the capture that answers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "tool_flow_support.h"

namespace {

using common::Json;
using tool_e2e::seconds_between;

const std::string kScene = std::string(NIVRA_SOURCE_DIR) + "/tests/scenes/tool_flow.json";

class ToolCallsThroughTheHelper : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(helper_.ready()); }

    Json look(Json args = Json::object()) {
        args["app"] = "Forms";
        if (!args.contains("screenshot")) args["screenshot"] = false;
        state_ = helper_.ok("computer_get_state", std::move(args));
        return state_;
    }
    std::uint64_t number(const std::string& text) {
        return tool_e2e::HelperOnDesktop::number_in(state_, text);
    }
    std::string state_id() const { return state_.value("state_id", ""); }
    // The behaviour texts the desktop logged since `since` ("saved" for the Save button).
    std::vector<std::string> behaviours(std::uint64_t since) {
        std::vector<std::string> out;
        for (const Json& e : helper_.log_of("behaviour", since)) out.push_back(e.value("text", ""));
        return out;
    }
    // The entries that show the helper at work: its reads and what it sent.
    std::vector<Json> work(std::uint64_t since) {
        std::vector<Json> out;
        for (Json& e : helper_.log(since)) {
            const std::string kind = e.value("kind", "");
            if (kind == "read" || kind == "event" || kind == "action" || kind == "set")
                out.push_back(std::move(e));
        }
        return out;
    }

    tool_e2e::HelperOnDesktop helper_{kScene};
    Json state_;
};

const std::string kStopped =
    "stopped_by_user: the person pressed Stop on their screen; do not use it again in this turn";

TEST_F(ToolCallsThroughTheHelper, StopRefusesEveryToolOfTheTurnBeforeAnythingIsRead) {
    look();
    const std::uint64_t pressed = helper_.mark();
    ASSERT_TRUE(helper_.press_stop());
    // The press hides the panel at once; wait until the desktop has logged it.
    const auto hidden_by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (helper_.log_of("panel_hidden", pressed).empty() &&
           std::chrono::steady_clock::now() < hidden_by)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(helper_.log_of("panel_hidden", pressed).empty());
    const std::uint64_t mark = helper_.mark();
    const std::vector<std::pair<std::string, Json>> calls = {
        {"computer_get_state", {{"app", "Forms"}}},
        {"computer_open_app", {{"bundle_id", "com.example.forms"}}},
        {"computer_click", {{"app", "Forms"}, {"element", 2}}},
        {"computer_steps", {{"app", "Forms"}, {"steps", Json::array()}}},
        {"no_such_tool", {{"app", "Nothing at all"}}},
        {"computer_key", Json::object()},
    };
    for (const auto& [tool, args] : calls) {
        SCOPED_TRACE(tool);
        EXPECT_EQ(helper_.error(tool, args), kStopped);
    }
    EXPECT_EQ(work(mark), std::vector<Json>());
    EXPECT_TRUE(helper_.log_of("panel_call", mark).empty());

    // The next turn proceeds.
    const Json next =
        helper_.ok("computer_get_state", {{"app", "Forms"}, {"screenshot", false}}, "t2");
    EXPECT_EQ(next["app"].value("name", ""), "Forms");
    EXPECT_FALSE(work(mark).empty());
}

// Typing by key events and a list of keys, each with Stop pressed partway: the call fails
// with the Stop's refusal and how much went out, which is what the log shows, and the input
// ends within one pacing step of the press (the character or combination under way when the
// helper saw it is finished, so no key is left down).
TEST_F(ToolCallsThroughTheHelper, StopEndsTypingAndAListOfKeysWithinOnePacingStep) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "aé😀";  // 300 characters, 700 bytes
    std::string tabs = "tab";
    for (int i = 1; i < 40; ++i) tabs += " tab";
    struct Case {
        std::string tool;
        Json args;
        std::size_t press_after;  // key-downs
        std::string sent;         // "{n}" for the count the log shows
        double pacing;            // seconds: one character, or one combination
    };
    const Case cases[] = {
        {"computer_type",
         {{"text", text}, {"via", "keys"}},
         40,
         "; {n} of 300 characters were typed",
         0.008},
        {"computer_key", {{"keys", tabs}}, 5, "; {n} of 40 keys were pressed", 0.015 + 0.030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // A turn of its own (a Stop holds for the rest of its turn), and the status panel up.
        const std::string turn = c.tool;
        helper_.ok("computer_get_state", {{"app", "Forms"}, {"screenshot", false}}, turn);
        Json args = c.args;
        args["app"] = "Forms";
        const std::uint64_t mark = helper_.mark();
        auto answer =
            std::async(std::launch::async, [&] { return helper_.error(c.tool, args, turn); });
        ASSERT_TRUE(helper_.press_stop_after_key_downs(mark, c.press_after));
        const std::string error = answer.get();
        const tool_e2e::KeysAroundStop seen = tool_e2e::keys_around_stop(helper_.log(mark));
        ASSERT_TRUE(seen.pressed);
        std::string sent = c.sent;
        sent.replace(sent.find("{n}"), 3, std::to_string(seen.downs));
        EXPECT_EQ(error, kStopped + sent);
        EXPECT_EQ(seen.ups, seen.downs);
        EXPECT_GE(seen.downs, c.press_after);
        // At most the one under way and the one whose check came just before the helper saw
        // the press (a loaded machine's margin for the click to reach the helper).
        EXPECT_LE(seen.downs_after_press, 2u);
        EXPECT_LE(seen.last_after_press, c.pacing)
            << "downs after the press: " << seen.downs_after_press;
    }
}

TEST_F(ToolCallsThroughTheHelper, TheAppArgumentIsRequiredAndQuotedAsSent) {
    EXPECT_EQ(helper_.error("computer_click", {{"element", 2}}),
              "`app` is required (a bundle_id or name from computer_list_apps)");
    EXPECT_EQ(helper_.error("computer_click", {{"app", 7}}),
              "`app` is required (a bundle_id or name from computer_list_apps)");
    EXPECT_EQ(helper_.error("computer_steps", {{"app", " forms  X"}}),
              "` forms  X` is not running with a window; see computer_list_apps, or start it "
              "with computer_open_app");
}

TEST_F(ToolCallsThroughTheHelper, OnlyTheCurrentStateIdLetsAnActionRun) {
    look();
    const std::uint64_t save = number("\"Save\"");
    const std::string first = state_id();
    // get_state never checks it.
    look({{"state_id", "s999"}});
    EXPECT_FALSE(state_.contains("error"));

    std::uint64_t mark = helper_.mark();
    for (const std::string& stale : {first, std::string("s999")}) {
        SCOPED_TRACE(stale);
        const Json answer = helper_.ok(
            "computer_click",
            {{"app", "Forms"}, {"element", save}, {"state_id", stale}, {"screenshot", false}});
        EXPECT_EQ(answer.value("error", ""), "stale_state");
        EXPECT_EQ(answer.value("message", ""),
                  "The state changed since that state_id; nothing was done. Here is the current "
                  "state: choose again.");
        state_ = answer;
    }
    EXPECT_TRUE(helper_.log_of("action", mark).empty());
    EXPECT_TRUE(helper_.log_of("event", mark).empty());

    const Json clicked = helper_.ok(
        "computer_click",
        {{"app", "Forms"}, {"element", save}, {"state_id", state_id()}, {"screenshot", false}});
    EXPECT_EQ(clicked.value("done", ""), "performed AXPress on");
    EXPECT_EQ(behaviours(mark), std::vector<std::string>{"saved"});
    state_ = clicked;

    // The application restarts: the stored state's id still reads the same, but it belongs
    // to the process that quit.
    const int old_pid = state_["app"].value("pid", 0);
    const std::vector<Json> relaunched = helper_.person({{"op", "relaunch"}, {"pid", old_pid}});
    ASSERT_EQ(relaunched.size(), 1u);
    mark = helper_.mark();
    const Json after = helper_.ok(
        "computer_click",
        {{"app", "Forms"}, {"element", save}, {"state_id", state_id()}, {"screenshot", false}});
    EXPECT_EQ(after.value("error", ""), "stale_state");
    EXPECT_EQ(after["app"].value("pid", 0), relaunched[0].value("pid", -1));
    EXPECT_TRUE(behaviours(mark).empty());
}

TEST_F(ToolCallsThroughTheHelper, AnActionIsOutlinedForTwoHundredMillisecondsAndAnswered) {
    look();
    const std::uint64_t mark = helper_.mark();
    const Json answer = helper_.ok("computer_click", {{"app", "Forms"},
                                                      {"element", number("\"Save\"")},
                                                      {"state_id", state_id()},
                                                      {"screenshot", false}});
    EXPECT_EQ(answer.value("done", ""), "performed AXPress on");
    EXPECT_NE(answer.value("state_id", ""), state_id());

    const std::vector<Json> log = helper_.log(mark);
    auto find = [&](auto match) { return std::ranges::find_if(log, match); };
    // The label names the button; the outline is its frame grown by 3 points a side.
    EXPECT_NE(find([](const Json& e) {
                  return e.value("text", "") == "kov is using Forms · Clicking “Save”";
              }),
              log.end());
    auto outline = find([](const Json& e) {
        return e.value("call", "") == "panel.frame" &&
               e["bounds"] == Json::array({117.0, 137.0, 86.0, 30.0});
    });
    ASSERT_NE(outline, log.end());
    auto shown = std::find_if(outline, log.end(),
                              [](const Json& e) { return e.value("kind", "") == "panel_shown"; });
    auto action = std::find_if(outline, log.end(),
                               [](const Json& e) { return e.value("kind", "") == "action"; });
    auto hidden = std::find_if(outline, log.end(),
                               [](const Json& e) { return e.value("kind", "") == "panel_hidden"; });
    ASSERT_NE(shown, log.end());
    ASSERT_NE(action, log.end());
    ASSERT_NE(hidden, log.end());
    const double outlined = seconds_between(*shown, *action);
    EXPECT_GE(outlined, 0.195);
    EXPECT_LT(outlined, 0.2 + 0.4);
    // The capture that answers the click starts 350 ms after the outline was taken down.
    // The outline goes down on the helper's main thread while the request thread already
    // pauses, so the pause is measured from the action, which the request thread waited for;
    // the upper bound, from the outline's end, leaves a loaded machine its margin (exact on a
    // manual clock in tool_flow_itest.cpp).
    auto capture = std::find_if(hidden, log.end(),
                                [](const Json& e) { return e.value("kind", "") == "read"; });
    ASSERT_NE(capture, log.end());
    EXPECT_GE(seconds_between(*action, *capture), 0.345);
    EXPECT_LT(seconds_between(*hidden, *capture), 0.35 + 0.4);
}

TEST_F(ToolCallsThroughTheHelper, APointIsOutlinedByATwentyEightPointSquare) {
    // A screenshot makes coordinates usable; the window is at (100, 100) at scale 1.
    look({{"screenshot", true}});
    ASSERT_TRUE(state_.contains("screenshot")) << common::to_json(state_["warnings"]);
    const std::uint64_t mark = helper_.mark();
    const Json answer = helper_.ok(
        "computer_click", {{"app", "Forms"}, {"x", 60}, {"y", 52}, {"return_state", false}});
    EXPECT_TRUE(answer.value("done", "").starts_with("performed AXPress on")) << answer;
    std::vector<Json> frames, texts;
    for (const Json& e : helper_.log_of("panel_call", mark))
        (e.value("call", "") == "panel.frame" ? frames : texts).push_back(e);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().value("text", ""), "kov is using Forms · Clicking");
    bool square = false;
    for (const Json& f : frames)
        square |= f["bounds"] == Json::array({160.0 - 17, 152.0 - 17, 34.0, 34.0});
    EXPECT_TRUE(square) << common::to_json(frames);
}

TEST_F(ToolCallsThroughTheHelper, WithoutReturnStateNothingIsCapturedAfterTheAction) {
    look();
    const std::uint64_t mark = helper_.mark();
    const Json answer =
        helper_.ok("computer_key", {{"app", "Forms"}, {"keys", "tab"}, {"return_state", false}});
    EXPECT_EQ(answer, (Json{{"done",
                             "pressed tab; key events went to the app in the background: if "
                             "nothing changed, retry with foreground: true"}}));
    // No pause and no capture: at once (exact on a manual clock in tool_flow_itest.cpp), with
    // a loaded machine's margin; the log below shows that nothing was read.
    EXPECT_LT(helper_.took().count(), 1000);
    // The key went out, and after it the helper read nothing more.
    const std::vector<Json> seen = work(mark);
    auto last_key = std::ranges::find_if(
        seen.rbegin(), seen.rend(), [](const Json& e) { return e.value("kind", "") == "event"; });
    ASSERT_NE(last_key, seen.rend());
    EXPECT_EQ(last_key, seen.rbegin());
}

TEST_F(ToolCallsThroughTheHelper, ToolsWithoutATargetOrOutsideTheListShowNoOutline) {
    look();
    const std::uint64_t mark = helper_.mark();
    EXPECT_EQ(helper_.error("computer_drag", {{"app", "Forms"}, {"to", {{"element", 2}}}}),
              "`from` is required");
    EXPECT_EQ(helper_.error("computer_wait", {{"app", "Forms"}, {"ms", 10}}),
              "unknown computer tool `computer_wait`");
    // Only the status panel (400 points wide) was placed.
    for (const Json& e : helper_.log_of("panel_call", mark))
        if (e.value("call", "") == "panel.frame") {
            EXPECT_EQ(e["bounds"][2], 400.0) << e;
        }
}

TEST_F(ToolCallsThroughTheHelper, TypingIntoAnAppThatLosesTheFrontIsReportedAsFailed) {
    look();
    const std::uint64_t mark = helper_.mark();
    // The first character typed into the field brings the other application forward.
    EXPECT_EQ(helper_.error("computer_type", {{"app", "Forms"},
                                              {"element", number("\"Name\"")},
                                              {"text", "abc"},
                                              {"foreground", true}}),
              "not_target: Forms was no longer in front, so the rest of the input was not sent; "
              "call computer_get_state");
    std::string typed;
    for (const Json& e : helper_.log_of("event", mark))
        if (e.value("type", "") == "key_down") typed += e.value("text", "");
    EXPECT_EQ(typed, "a");
}

}  // namespace
