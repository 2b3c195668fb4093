// Action tools and step batches through `run_tool` against a desktop from a test scene, with
// the fixed pauses on a manual clock: what runs, in which order the overlay is told, how long
// each call pauses, and what the agent gets back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "common/clock.h"
#include "common/json.h"
#include "computer/request.h"
#include "computer/tool_call.h"
#include "computer/ui/recording_screen.h"
#include "support/served_desktop.h"

namespace computer {
namespace {

namespace fs = std::filesystem;
using common::Json;
using std::chrono::milliseconds;
using Strings = std::vector<std::string>;

// Bad text is recorded as a test failure and gives a default `Json`, so the caller carries on
// without dereferencing an empty result.
Json json(const char* text) {
    auto parsed = common::parse_json(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? *parsed : Json();
}

// A manual clock that presses Stop once the code under test has slept `stop_after` in all.
class StoppingClock final : public common::Clock {
  public:
    Monotonic now() const override { return clock_.now(); }
    Wall wall_now() const override { return clock_.wall_now(); }
    // No real time passes. A Stop fires inside the sleep that reaches the threshold, after the
    // clock has moved: with 650 ms armed, a 100 ms sleep starting at 600 presses Stop at 700.
    void sleep_for(std::chrono::nanoseconds duration) override {
        clock_.advance(duration);
        slept_ += duration;
        // `stop_` is tested first because `stop_after_` is empty until something is armed.
        if (stop_ && slept_ >= *stop_after_) {
            stop_();
            // Disarmed after one press, so later sleeps in the same call do not record a second
            // Stop.
            stop_ = nullptr;
        }
    }
    // Arming starts the count again from zero; a null `stop` disarms.
    void stop_after(milliseconds after, std::function<void()> stop) {
        slept_ = {};
        stop_after_ = after;
        stop_ = std::move(stop);
    }
    std::chrono::nanoseconds slept() const { return slept_; }
    // Clears the count but leaves an armed Stop in place. `call` resets the clock after a test has
    // armed it, so the threshold counts from the start of that call.
    void reset() { slept_ = {}; }

  private:
    common::ManualClock clock_;
    std::chrono::nanoseconds slept_{};
    std::optional<milliseconds> stop_after_;
    std::function<void()> stop_;
};

class ToolFlowOnDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tool-flow-itest-XXXXXX").string();
        // `mkdtemp` replaces the X's in place, so it needs a writable string that ends in six of
        // them.
        home_ = ::mkdtemp(pattern.data());
        stops_ = std::make_unique<ui::StopRegistry>(clock_, [this] { return home_; });
        // Built last, because it takes the registry made above.
        overlay_ = std::make_unique<ui::Overlay>(screen_, *stops_, main_.setup(clock_));
    }
    void TearDown() override {
        // The overlay goes while the screen, registry and queue it was built with still exist, and
        // before the registry's directory is removed.
        overlay_.reset();
        fs::remove_all(home_);
    }

    // One call of `tool` on Forms; the time it slept is in `clock_.slept()`.
    common::Result<Json> call(const std::string& tool, Json args, const std::string& turn = "t") {
        // `args` is a copy, so filling in the defaults does not touch the caller's object. A test
        // can still pass its own `app` or `screenshot`.
        if (!args.contains("app")) args["app"] = "Forms";
        if (!args.contains("screenshot")) args["screenshot"] = false;
        const Json request = {
            {"op", "tool"}, {"tool", tool}, {"session", "s"}, {"turn", turn}, {"args", args}};
        // The request is written out as text and parsed again, so each call takes the same way in
        // as a request line.
        const std::string line = common::to_json(request);
        auto parsed = Request::parse(line);
        EXPECT_TRUE(parsed.has_value());
        // Cleared just before the run, so `panel_texts`, `outlines` and `slept` describe the last
        // call alone. `screen_.highlights` is not cleared here.
        screen_.events.clear();
        clock_.reset();
        auto result = run_tool(store_, RequestContext::from_request(*parsed),
                               {.stops = stops_.get(),
                                .overlay = overlay_.get(),
                                .clock = &clock_,
                                .input = paced_input_});
        // Panel texts are still waiting in the main queue when `run_tool` returns; without this
        // they would be missing from `screen_.events`.
        main_.drain();
        return result;
    }
    // Expects a JSON answer rather than an error. Answers that carry `error` or `step_error` as
    // fields count as ok too, so tests of stale states and failed steps also come through here.
    Json ok(const std::string& tool, Json args) {
        auto result = call(tool, std::move(args));
        EXPECT_TRUE(result) << result.error().render();
        return result ? *result : Json();
    }
    // An unexpected success is returned as text with its answer, so the caller's comparison fails
    // and shows what came back.
    std::string error_of(const std::string& tool, Json args) {
        auto result = call(tool, std::move(args));
        return result ? "no error: " + common::to_json(*result) : result.error().render();
    }
    // From now on input is paced on `clock_` too, so a Stop can land between two given
    // characters or combinations.
    void pace_input_on_the_clock() {
        // Until this is called `paced_input_` is empty and key pauses do not show in `slept()`: a
        // plain tab measures 0 ms. Afterwards a combination adds its 45 ms to the same count that
        // triggers a Stop.
        paced_input_.emplace(mac::InputContext{clock_, input_state_});
    }
    // One call in a turn of its own, with Stop pressed once it has slept `after` in all, and
    // the log's last entries before the call and at the press.
    struct StoppedCall {
        common::Result<Json> answer;
        std::uint64_t before = 0;
        // Stays 0 when the Stop did not fire, which `call_stopped_after` reports as a failure.
        std::uint64_t pressed = 0;
    };
    StoppedCall call_stopped_after(milliseconds after, const std::string& tool, Json args) {
        // The mark is taken before the call, so events counted from `before` cover the whole call
        // and those from `pressed` only what followed the Stop.
        StoppedCall stopped{.answer = Json(), .before = desktop_.log_mark()};
        clock_.stop_after(after, [this, &stopped] {
            stopped.pressed = desktop_.log_mark();
            stops_->record_stop();
        });
        // A Stop refuses everything later in its turn, so each call gets a new turn name;
        // otherwise the second case of a loop would be refused at once.
        stopped.answer = call(tool, std::move(args), "turn " + std::to_string(++turns_));
        // The callback refers to the local `stopped`, so it must not stay armed once this function
        // returns.
        clock_.stop_after(milliseconds(0), nullptr);  // unarmed, had it not fired
        EXPECT_NE(stopped.pressed, 0u) << "no Stop was pressed";
        return stopped;
    }
    std::size_t key_events(const std::string& type, std::uint64_t since) {
        std::size_t n = 0;
        // Each comparison adds 0 or 1, and an entry without a `type` counts as no match.
        for (const Json& e : desktop_.log_of("event", since)) n += e.value("type", "") == type;
        return n;
    }

    // The number of the element whose tree line contains `text`, in the last state.
    std::uint64_t number_of(const std::string& text) {
        const std::string tree = state_.value("tree", "");
        const std::size_t at = tree.find(text);
        EXPECT_NE(at, std::string::npos) << text << " in " << tree;
        const std::size_t open = tree.find('[', at);
        return std::stoull(tree.substr(open + 1));
    }
    // Actions that answer with a newer state leave `state_` alone, so `number_of` and comparisons
    // of `state_id` go by the last look until a test assigns it.
    void look() { state_ = ok("computer_get_state", Json::object()); }
    milliseconds slept() const { return std::chrono::duration_cast<milliseconds>(clock_.slept()); }
    // What the status panel was told, in order (the highlight runs in place while panel
    // texts wait in the main queue, so the two are looked at apart).
    Strings panel_texts() const {
        Strings out;
        // The prefix "show " is five characters long, hence `substr(5)`; other events are passed
        // over.
        for (const std::string& e : screen_.events)
            if (e.starts_with("show ")) out.push_back(e.substr(5));
        return out;
    }
    std::size_t outlines() const {
        // Whole strings are compared, so "unhighlight" is not counted as an outline.
        return std::ranges::count(screen_.events, std::string("highlight"));
    }
    std::size_t outlines_hidden() const {
        return std::ranges::count(screen_.events, std::string("unhighlight"));
    }
    // What the desktop itself logged as the effect of an action, such as "saved" for the Save
    // button. It shows whether something really ran, whatever the answer says.
    Strings behaviours(std::uint64_t since) {
        Strings out;
        for (const Json& e : desktop_.log_of("behaviour", since))
            out.push_back(e.value("text", ""));
        return out;
    }

    // GoogleTest builds a new fixture for each test, so the desktop, the state store and the turn
    // count do not carry over from one test to the next.
    test_support::ServedDesktop desktop_{std::string(NIVRA_SOURCE_DIR) +
                                         "/tests/scenes/tool_flow.json"};
    StoppingClock clock_;
    fs::path home_;
    std::unique_ptr<ui::StopRegistry> stops_;
    test_support::RecordingScreen screen_;
    test_support::ManualMainQueue main_;
    std::unique_ptr<ui::Overlay> overlay_;
    mac::StateStore store_;
    Json state_;
    mac::InputState input_state_;
    std::optional<mac::InputContext> paced_input_;
    int turns_ = 0;
};

TEST_F(ToolFlowOnDesktop, AClickIsOutlinedRunAndAnsweredWithTheFreshState) {
    look();
    const std::uint64_t mark = desktop_.log_mark();
    // The `state_id` is that of the last look, so the click is allowed to run; the answer then has
    // to carry a different one.
    const Json done = ok("computer_click", {{"element", number_of("\"Save\"")},
                                            {"state_id", state_.value("state_id", "")}});
    EXPECT_EQ(done.value("done", ""), "performed AXPress on");
    EXPECT_NE(done.value("state_id", ""), state_.value("state_id", ""));
    EXPECT_TRUE(done.contains("tree"));
    EXPECT_EQ(behaviours(mark), Strings{"saved"});
    // 200 ms with the outline on the button, 350 ms before the capture.
    EXPECT_EQ(slept(), milliseconds(550));
    EXPECT_EQ(panel_texts(), Strings{"kov is using Forms · Clicking “Save”"});
    EXPECT_EQ(outlines(), 1u);
    EXPECT_EQ(outlines_hidden(), 1u);
    // Since `call` does not clear `highlights`, a size of 1 also shows that the look before the
    // click outlined nothing. The assertion guards the index below.
    ASSERT_EQ(screen_.highlights.size(), 1u);
    EXPECT_EQ(screen_.highlights[0], (ffi::Rect{120, 140, 80, 24}));
}

TEST_F(ToolFlowOnDesktop, WithoutReturnStateTheSentenceComesAloneAndAtOnce) {
    look();
    const Json done =
        ok("computer_click", {{"element", number_of("\"Save\"")}, {"return_state", false}});
    // The whole object is compared, so an extra `tree` or `state_id` would fail.
    EXPECT_EQ(done, (Json{{"done", "performed AXPress on"}}));
    // Only the outline's time remains: the 350 ms before a capture fall away when no state is
    // returned, 550 - 350 = 200.
    EXPECT_EQ(slept(), milliseconds(200));
    // Without a target there is nothing to outline or wait for.
    EXPECT_EQ(ok("computer_key", {{"keys", "tab"}, {"return_state", false}}).size(), 1u);
    EXPECT_EQ(slept(), milliseconds(0));
    EXPECT_EQ(panel_texts(), Strings{"kov is using Forms · Pressing tab"});
    EXPECT_EQ(outlines(), 0u);
}

TEST_F(ToolFlowOnDesktop, AStaleStateIdRunsNothingAndAnswersTheCurrentState) {
    look();
    const std::string first = state_.value("state_id", "");
    const std::uint64_t save = number_of("\"Save\"");
    // The second look replaces the state that `first` names, which makes `first` stale although
    // nothing on the desktop was touched.
    look();
    const std::uint64_t mark = desktop_.log_mark();
    for (const std::string& stale : {first, std::string("s999"), std::string("")}) {
        SCOPED_TRACE(stale);
        const Json answer = ok("computer_click", {{"element", save}, {"state_id", stale}});
        EXPECT_EQ(answer.value("error", ""), "stale_state");
        EXPECT_EQ(answer.value("message", ""),
                  "The state changed since that state_id; nothing was done. Here is the current "
                  "state: choose again.");
        EXPECT_FALSE(answer.contains("done"));
        // The panel is told before the state is checked, but the refusal comes before the outline
        // and skips the pause before the capture.
        EXPECT_EQ(slept(), milliseconds(0));
        EXPECT_EQ(panel_texts(), Strings{"kov is using Forms · Clicking “Save”"});
        EXPECT_EQ(outlines(), 0u);
        state_ = answer;
    }
    // The mark was taken before the loop, so this covers all the stale calls together.
    EXPECT_TRUE(desktop_.log_of("action", mark).empty());
    // get_state never checks it.
    const Json state = ok("computer_get_state", {{"state_id", "s999"}});
    EXPECT_FALSE(state.contains("error"));
}

TEST_F(ToolFlowOnDesktop, AnElementFoundStaleWhileActingAnswersTheCurrentState) {
    look();
    // No `state_id` is given, so there is nothing to compare up front; the mismatch appears only
    // when element 99 is looked up. The answer has the same `error` as a stale id but a message
    // that names the element.
    const Json answer = ok("computer_click", {{"element", 99}});
    EXPECT_EQ(answer.value("error", ""), "stale_state");
    EXPECT_EQ(answer.value("message", ""),
              "stale_state: element 99 is not in state " + state_.value("state_id", "") +
                  "; nothing was done. Here is the current state: choose again.");
    // Other errors come back unchanged, with the outline taken down all the same.
    EXPECT_EQ(
        error_of("computer_action", {{"element", number_of("\"Save\"")}, {"action", "AXNope"}}),
        "element 2 doesn't support AXNope; it supports: AXPress");
    // These three look at the second call only, since each call clears the events.
    EXPECT_EQ(panel_texts(), Strings{"kov is using Forms · Using “Save”"});
    EXPECT_EQ(outlines(), 1u);
    EXPECT_EQ(outlines_hidden(), 1u);
}

TEST_F(ToolFlowOnDesktop, LongTitlesAreCutInTheLabel) {
    look();
    // 40 characters: the first 29 and "…".
    ok("computer_click", {{"element", number_of("\"Send the")}, {"return_state", false}});
    // "Send the quarterly sales repo" is 29 characters, so the label comes to 30 with the
    // ellipsis.
    EXPECT_EQ(panel_texts(),
              Strings{"kov is using Forms · Clicking “Send the quarterly sales repo…”"});
}

TEST_F(ToolFlowOnDesktop, BatchesAreCheckedWholeBeforeAnyStepRuns) {
    look();
    const std::uint64_t save = number_of("\"Save\"");
    const std::string tools =
        "`tool` must be one of computer_click, computer_type, computer_key, computer_scroll, "
        "computer_set_value, computer_action, computer_wait";
    // A valid step. Most cases below put it ahead of the bad one, so checking steps one by one
    // while running them would press Save and show up in the log.
    const Json click = {{"tool", "computer_click"}, {"args", {{"element", save}}}};
    struct Case {
        Json steps;
        std::string error;
    };
    // Eight clicks are one over the limit. Steps are numbered from 1, tool names are
    // case-sensitive, and neither a batch nor `computer_get_state` may be a step. `args` may be
    // left out, as the `computer_drag` case does, but must be an object when given.
    const Case cases[] = {
        {Json::array(), "`steps` takes 1 to 7 actions"},
        {Json(nullptr), "`steps` takes 1 to 7 actions"},
        {Json("computer_click"), "`steps` takes 1 to 7 actions"},
        {Json::array({click, click, click, click, click, click, click, click}),
         "`steps` takes 1 to 7 actions"},
        {Json::array({click, click, {{"tool", "computer_drag"}}}), "step 3: " + tools},
        {Json::array({click, "computer_click"}), "step 2: " + tools},
        {Json::array({click, {{"args", Json::object()}}}), "step 2: " + tools},
        {Json::array({{{"tool", "computer_get_state"}}}), "step 1: " + tools},
        {Json::array({{{"tool", "computer_steps"}}}), "step 1: " + tools},
        {Json::array({{{"tool", "Computer_click"}}}), "step 1: " + tools},
        {Json::array({click, {{"tool", "computer_key"}, {"args", "tab"}}}),
         "step 2: `args` must be an object"},
        {Json::array({{{"tool", "computer_wait"}, {"args", Json::array({100})}}}),
         "step 1: `args` must be an object"},
    };
    const std::uint64_t mark = desktop_.log_mark();
    for (const Case& c : cases) {
        SCOPED_TRACE(common::to_json(c.steps));
        EXPECT_EQ(error_of("computer_steps", {{"steps", c.steps}}), c.error);
        // A rejected batch is a plain error with no state, so not even the pause before a capture
        // is slept.
        EXPECT_EQ(slept(), milliseconds(0));
    }
    EXPECT_TRUE(behaviours(mark).empty());
}

TEST_F(ToolFlowOnDesktop, SevenStepsRunInOrderWithTheirPausesAndLabels) {
    look();
    const std::uint64_t save = number_of("\"Save\"");
    const std::uint64_t box = number_of("\"Remember\"");
    const Json steps = json(R"([
        {"tool":"computer_click","args":{"element":0}},
        {"tool":"computer_wait"},
        {"tool":"computer_click","args":{"element":0}},
        {"tool":"computer_key","args":{"keys":"tab"}},
        {"tool":"computer_wait","args":{"ms":0}},
        {"tool":"computer_action","args":{"element":0,"action":"AXPress"}},
        {"tool":"computer_wait","args":{"ms":60000}}])");
    // The zeros in the text are placeholders, because element numbers are known only from the
    // tree.
    Json batch = steps;
    batch[0]["args"]["element"] = save;
    batch[2]["args"]["element"] = box;
    batch[5]["args"]["element"] = save;
    const std::uint64_t mark = desktop_.log_mark();
    const Json answer = ok("computer_steps", {{"steps", batch}});
    // The three waits show the rule for `ms`: absent means 500, 0 is kept, and 60000 is cut to
    // 10000.
    EXPECT_EQ(answer["steps"], json(R"(["performed AXPress on", "waited 500ms",
        "performed AXPress on", "pressed tab; key events went to the app in the background: if nothing changed, retry with foreground: true",
        "waited 0ms", "performed AXPress", "waited 10000ms"])"));
    EXPECT_FALSE(answer.contains("step_error"));
    EXPECT_FALSE(answer.contains("done"));
    // The tree is taken after the last step, so it already shows the box that step 3 checked.
    EXPECT_NE(answer.value("tree", "").find("checkbox \"Remember\" checked"), std::string::npos);
    // Once from the click in step 1 and once from the AXPress in step 6.
    EXPECT_EQ(behaviours(mark), (Strings{"saved", "saved"}));
    // 6 × 100 ms between steps; outlines of 200 ms (the first step) and 100 ms (the others);
    // the waits; 350 ms before the capture.
    EXPECT_EQ(slept(), milliseconds(600 + 200 + 100 + 100 + 500 + 10000 + 350));
    // Eight texts for seven steps: the batch first announces itself without a label, then each
    // step shows its position.
    EXPECT_EQ(
        panel_texts(),
        (Strings{"kov is using Forms", "kov is using Forms · 1/7 Clicking “Save”",
                 "kov is using Forms · 2/7 Waiting", "kov is using Forms · 3/7 Clicking “Remember”",
                 "kov is using Forms · 4/7 Pressing tab", "kov is using Forms · 5/7 Waiting",
                 "kov is using Forms · 6/7 Using “Save”", "kov is using Forms · 7/7 Waiting"}));
    EXPECT_EQ(outlines(), 3u);
    EXPECT_EQ(outlines_hidden(), 3u);
}

TEST_F(ToolFlowOnDesktop, StepsInheritForegroundAndAlwaysActOnTheBatchsApp) {
    look();
    const std::uint64_t mark = desktop_.log_mark();
    const Json answer = ok("computer_steps", json(R"({"foreground":true,"steps":[
        {"tool":"computer_key","args":{"keys":"tab"}},
        {"tool":"computer_key","args":{"keys":"tab","foreground":false}},
        {"tool":"computer_key","args":{"keys":"tab","app":"com.example.other"}}]})"));
    ASSERT_FALSE(answer.contains("step_error")) << answer.value("step_error", "");
    Strings modes;
    // Only the downs are kept, so each tab gives one entry. The mode tells the two ways of sending
    // apart: "hid" in the foreground, "pid" in the background.
    for (const Json& e : desktop_.log_of("event", mark))
        if (e.value("type", "") == "key_down")
            modes.push_back(e.value("mode", "") + " " + std::to_string(e.value("pid", 0)));
    const std::string forms = std::to_string(state_["app"].value("pid", 0));
    // A step's own `foreground` wins over the batch's, as in the second entry, whereas its `app`
    // is ignored: the third tab still goes to the process of Forms.
    EXPECT_EQ(modes, (Strings{"hid " + forms, "pid " + forms, "hid " + forms}));
}

TEST_F(ToolFlowOnDesktop, AFailingStepEndsTheBatchWithTheStateAndTheStepsThatRan) {
    look();
    const std::uint64_t save = number_of("\"Save\"");
    Json steps = json(R"([{"tool":"computer_click","args":{"element":0}},
        {"tool":"computer_action","args":{"element":0,"action":"AXNope"}},
        {"tool":"computer_click","args":{"element":0}}])");
    // All three steps aim at Save, so a third step that ran by mistake would log a second "saved".
    for (Json& step : steps) step["args"]["element"] = save;
    const std::uint64_t mark = desktop_.log_mark();
    const Json answer = ok("computer_steps", {{"steps", steps}});
    // Only finished steps leave a result; the failing one is described in `step_error` instead.
    EXPECT_EQ(answer["steps"], json(R"(["performed AXPress on"])"));
    EXPECT_EQ(answer.value("step_error", ""),
              "step 2 (computer_action): element 2 doesn't support AXNope; it supports: AXPress");
    EXPECT_TRUE(answer.contains("tree"));
    EXPECT_EQ(behaviours(mark), Strings{"saved"});

    // An element found stale is a step error too, not a stale answer.
    const Json stale = ok("computer_steps",
                          json(R"({"steps":[{"tool":"computer_click","args":{"element":99}}]})"));
    // A single click on element 99 answers with `error` set to "stale_state". In a batch earlier
    // steps may already have acted, so the failure is tied to its step.
    EXPECT_FALSE(stale.contains("error"));
    // Present but empty: the batch was started and its first step failed.
    EXPECT_EQ(stale["steps"], Json::array());
    EXPECT_TRUE(
        stale.value("step_error", "")
            .starts_with("step 1 (computer_click): stale_state: element 99 is not in state"));
}

TEST_F(ToolFlowOnDesktop, AStaleBatchRunsNoStep) {
    look();
    const std::uint64_t mark = desktop_.log_mark();
    Json steps = json(R"([{"tool":"computer_click","args":{"element":0}}])");
    steps[0]["args"]["element"] = number_of("\"Save\"");
    const Json answer = ok("computer_steps", {{"steps", steps}, {"state_id", "s999"}});
    EXPECT_EQ(answer.value("error", ""), "stale_state");
    EXPECT_EQ(answer.value("message", ""),
              "The state changed since that state_id; no step was run. Here is the current "
              "state: choose again.");
    // A batch refused as stale has no `steps` field at all, unlike one that failed at its first
    // step, where the list is empty.
    EXPECT_FALSE(answer.contains("steps"));
    EXPECT_TRUE(behaviours(mark).empty());
}

TEST_F(ToolFlowOnDesktop, StopEndsABatchBetweenStepsAndWithinAWaitSlice) {
    look();
    Json steps = json(R"([{"tool":"computer_wait","args":{"ms":300}},
        {"tool":"computer_wait","args":{"ms":5000}},
        {"tool":"computer_wait","args":{"ms":100}}])");
    // Stop during the second wait, 250 ms into it.
    clock_.stop_after(milliseconds(300 + 100 + 250), [this] { stops_->record_stop(); });
    // This runs in the default turn "t". The Stop recorded for it is what refuses the next batch
    // further down.
    auto answer = call("computer_steps", {{"steps", steps}});
    ASSERT_TRUE(answer) << answer.error().render();
    // The interrupted wait leaves no result, although part of it was slept.
    EXPECT_EQ((*answer)["steps"], json(R"(["waited 300ms"])"));
    // The text ends here, without the "do not use it again in this turn" that a refused call adds.
    EXPECT_EQ(answer->value("step_error", ""),
              "step 2: stopped_by_user: the person pressed Stop on their screen");
    EXPECT_TRUE(answer->contains("tree"));
    // It stopped at the next slice: 300 + 100 + 300 of the wait, then 350 before the capture.
    EXPECT_EQ(slept(), milliseconds(300 + 100 + 300 + 350));

    // A Stop pressed before the batch refuses it whole; in another turn, one pressed before a
    // step ends the batch there.
    EXPECT_EQ(error_of("computer_steps", {{"steps", steps}}),
              "stopped_by_user: the person pressed Stop on their screen; do not use it again in "
              "this turn");
    // Armed again because the first Stop disarmed the clock when it fired. The count reaches 300
    // just as the first wait ends, so that step still gets its result and the second does not
    // begin.
    clock_.stop_after(milliseconds(300), [this] { stops_->record_stop(); });
    auto next = call("computer_steps", {{"steps", steps}}, "t2");
    ASSERT_TRUE(next) << next.error().render();
    EXPECT_EQ((*next)["steps"], json(R"(["waited 300ms"])"));
    EXPECT_EQ(next->value("step_error", ""),
              "step 2: stopped_by_user: the person pressed Stop on their screen");
}

// 300 characters in 700 bytes: a character is a Unicode scalar value, as typing paces them.
std::string three_hundred_characters() {
    std::string text;
    // The three characters take 1 + 2 + 4 bytes, so counting bytes would give 700 and counting
    // UTF-16 units 400. Only counting scalar values gives the 300 that the messages name.
    for (int i = 0; i < 100; ++i) text += "aé😀";
    return text;
}

// Ten combinations.
std::string ten_tabs() {
    std::string keys = "tab";
    // Starts at 1 because the first tab is already there, which also avoids a leading space.
    for (int i = 1; i < 10; ++i) keys += " tab";
    return keys;
}

// The full text for a single call. Tests append the count of what was sent; errors of batch steps
// use a shorter text and are written out where they are checked.
const std::string kStoppedForTheTurn =
    "stopped_by_user: the person pressed Stop on their screen; do not use it again in this turn";

TEST_F(ToolFlowOnDesktop, StopEndsTypingAndKeyListsBetweenCharactersAndCombinations) {
    look();
    // Needed for the thresholds below: without it typing would not move the clock, and the Stop
    // would not land between characters.
    pace_input_on_the_clock();
    const std::uint64_t name = number_of("\"Name\"");
    // A character is a pair of key events and 8 ms; a combination its down, 15 ms, its up
    // and 30 ms.
    struct Case {
        std::string what;
        std::string tool;
        Json args;
        milliseconds stop_after;
        std::string sent;
        // Also the expected number of key ups, since no key may be left held down.
        std::size_t downs;
        // Ups logged after the press; nonzero only when the Stop lands while a combination is
        // held.
        std::size_t ups_after_press;
    };
    // 40 characters take 40 × 8 = 320 ms and three combinations 3 × 45 = 135. At 135 + 15 = 150
    // the fourth combination is down but not yet up, so it counts as pressed and its up follows
    // the Stop. In the second case the three letters are out at 24 ms; a Return would make a
    // fourth down.
    const Case cases[] = {
        {"after character 40",
         "computer_type",
         {{"text", three_hundred_characters()}, {"via", "keys"}},
         milliseconds(40 * 8),
         "; 40 of 300 characters were typed",
         40,
         0},
        {"after all characters, before Return",
         "computer_type",
         {{"text", "abc"}, {"via", "keys"}, {"submit", true}},
         milliseconds(3 * 8),
         "; 3 of 3 characters were typed",
         3,
         0},
        {"while the field is outlined, before any character",
         "computer_type",
         {{"text", "abc"}, {"via", "keys"}, {"element", name}},
         milliseconds(100),
         "; 0 of 3 characters were typed",
         0,
         0},
        {"after combination 3",
         "computer_key",
         {{"keys", ten_tabs()}},
         milliseconds(3 * 45),
         "; 3 of 10 keys were pressed",
         3,
         0},
        {"while combination 4 is held",
         "computer_key",
         {{"keys", ten_tabs()}},
         milliseconds(3 * 45 + 15),
         "; 4 of 10 keys were pressed",
         4,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StoppedCall stopped = call_stopped_after(c.stop_after, c.tool, c.args);
        // A single call that is stopped partway comes back as an error, with the count of what was
        // sent, and not as an answer with a state.
        ASSERT_FALSE(stopped.answer) << common::to_json(*stopped.answer);
        EXPECT_EQ(stopped.answer.error().render(), kStoppedForTheTurn + c.sent);
        EXPECT_EQ(key_events("key_down", stopped.before), c.downs);
        // Equal counts over the whole call show that each key pressed was also released, even when
        // the Stop came during a hold.
        EXPECT_EQ(key_events("key_up", stopped.before), c.downs);
        // Nothing begins after the press; a combination under way is let go.
        EXPECT_EQ(key_events("key_down", stopped.pressed), 0u);
        EXPECT_EQ(key_events("key_up", stopped.pressed), c.ups_after_press);
    }
}

TEST_F(ToolFlowOnDesktop, StopDuringAStepsTypingOrKeysEndsTheBatchWithTheCount) {
    look();
    pace_input_on_the_clock();
    struct Case {
        Json steps;
        milliseconds stop_after;
        std::string step_error;
        Json results;
        std::size_t downs;
    };
    // In the second case the Stop lands at 100 + 100 + 90 = 290 ms, after two full combinations.
    // In the first, the 40 downs are all typed characters, so the tab of step 2 was not sent.
    const Case cases[] = {
        {Json::array({{{"tool", "computer_type"},
                       {"args", {{"text", three_hundred_characters()}, {"via", "keys"}}}},
                      {{"tool", "computer_key"}, {"args", {{"keys", "tab"}}}}}),
         milliseconds(40 * 8),
         "step 1: stopped_by_user: the person pressed Stop on their screen; 40 of 300 "
         "characters were typed",
         Json::array(), 40},
        // The wait, 100 ms before step 2, and two combinations.
        {Json::array({{{"tool", "computer_wait"}, {"args", {{"ms", 100}}}},
                      {{"tool", "computer_key"}, {"args", {{"keys", ten_tabs()}}}}}),
         milliseconds(100 + 100 + 2 * 45),
         "step 2: stopped_by_user: the person pressed Stop on their screen; 2 of 10 keys were "
         "pressed",
         json(R"(["waited 100ms"])"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step_error);
        const StoppedCall stopped =
            call_stopped_after(c.stop_after, "computer_steps", {{"steps", c.steps}});
        // The same Stop that makes a single call fail leaves a batch with an answer: the finished
        // steps, the `step_error` and the current tree.
        ASSERT_TRUE(stopped.answer) << stopped.answer.error().render();
        const Json& answer = *stopped.answer;
        EXPECT_EQ(answer.value("step_error", ""), c.step_error);
        EXPECT_EQ(answer["steps"], c.results);
        EXPECT_TRUE(answer.contains("tree"));
        EXPECT_EQ(key_events("key_down", stopped.before), c.downs);
        EXPECT_EQ(key_events("key_down", stopped.pressed), 0u);
        // Both thresholds fall between characters or combinations, so no key is held at the press
        // and no up is still owed.
        EXPECT_EQ(key_events("key_up", stopped.pressed), 0u);
    }
}

}  // namespace
}  // namespace computer
