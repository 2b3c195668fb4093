// Input synthesis against a desktop, with the desktop's event log as witness of what was sent
// and in which mode, and the tracing clock for the pauses between the events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/ffi/quartz.h"
#include "computer/keys/combo.h"
#include "computer/mac/deliver_event.h"
#include "computer/mac/front_check.h"
#include "computer/mac/key_input.h"
#include "computer/mac/pointer_input.h"
#include "input_desktop.h"

namespace computer::mac {
namespace {

using common::Json;
using input_testing::kBrowser;
using input_testing::kNotes;
using input_testing::TracingClock;
using Trace = std::vector<std::string>;

// The front check takes the name for its message from here: "Notes was no longer in front".
const AppInfo kNotesApp{
    .name = "Notes", .bundle_id = "com.example.notes", .aliases = {}, .pid = kNotes};

// Holds one desktop, one clock and one input state per test. The events come from the desktop's
// log, so they show what arrived there and not what the code believes it sent.
class InputEvents : public ::testing::Test {
  protected:
    // Returns the input events logged since mark_. A test that wants to look at one step by itself
    // moves mark_ forward first.
    std::vector<Json> events() { return desktop_.log_of("event", mark_); }
    Json pointer() { return desktop_.verb({{"op", "pointer"}}); }
    // Changes the front application through the desktop, standing in for the person; the code
    // under test has no part in it.
    void bring_browser_to_front() {
        desktop_.verb({{"op", "front"}, {"bundle_id", "com.example.browser"}});
    }
    void bring_notes_to_front() {
        desktop_.verb({{"op", "front"}, {"bundle_id", "com.example.notes"}});
    }

    // The order of these members matters. C++ initialises them as declared, and mark_ and clock_
    // both read the desktop's log position while they are built; input_ in turn refers to clock_
    // and state_. Moving desktop_ down would have them use an object that does not exist yet.
    test_support::ServedDesktop desktop_{input_testing::kInputScene};
    std::uint64_t mark_ = desktop_.log_mark();
    TracingClock clock_{desktop_};
    InputState state_;
    InputContext input_{clock_, state_};
};

TEST_F(InputEvents, BackgroundClicksSendPairsWithClickStatesAndNeitherMoveNorHitTest) {
    struct Case {
        const char* button;
        std::uint32_t count;
        // One entry per event, so a down and its up carry the same number: a double click is 1, 1,
        // 2, 2.
        std::vector<std::int64_t> click_states;
        const char* down;
        const char* up;
        std::int64_t button_number;
    };
    // A count of 0 is sent as one click and a count of 5 stops at three, which makes six events
    // with the states 1, 1, 2, 2, 3, 3.
    const std::vector<Case> cases = {
        {"left", 0, {1, 1}, "left_mouse_down", "left_mouse_up", 0},
        {"left", 1, {1, 1}, "left_mouse_down", "left_mouse_up", 0},
        {"left", 2, {1, 1, 2, 2}, "left_mouse_down", "left_mouse_up", 0},
        {"left", 5, {1, 1, 2, 2, 3, 3}, "left_mouse_down", "left_mouse_up", 0},
        {"right", 1, {1, 1}, "right_mouse_down", "right_mouse_up", 1},
        {"middle", 2, {1, 1, 2, 2}, "other_mouse_down", "other_mouse_up", 2},
    };
    // The point lies under another app's palette: a foreground click there is refused.
    const ffi::Point under_palette{200, 650};
    // Read before the loop, so that the comparison at the end covers the clicks of all six cases.
    const Json before = pointer();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " x" << c.count);
        mark_ = desktop_.log_mark();
        // A clock of its own starts each case with an empty trace. The input state stays the
        // shared one, so the final check of last_posted_at() speaks for every case.
        TracingClock clock(desktop_);
        ASSERT_TRUE(click_at(kNotes, c.button, c.count, false, under_palette, {clock, state_}));
        std::vector<Json> sent = events();
        // Must hold before the loop, which uses the same index for both lists.
        ASSERT_EQ(sent.size(), c.click_states.size());
        Trace expected;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const bool down = i % 2 == 0;
            EXPECT_EQ(sent[i]["type"], down ? c.down : c.up);
            EXPECT_EQ(sent[i]["mode"], "pid");
            EXPECT_EQ(sent[i]["pid"], kNotes);
            EXPECT_EQ(sent[i]["button"], c.button_number);
            EXPECT_EQ(sent[i]["click_state"], c.click_states[i]);
            EXPECT_EQ(sent[i]["x"], 200.0);
            EXPECT_EQ(sent[i]["y"], 650.0);
            // The pause after the last release is expected as well. A single click reads down,
            // 20ms, up, 40ms, and a double click is that sequence twice.
            expected.push_back(down ? c.down : c.up);
            expected.push_back(down ? "20ms" : "40ms");
        }
        EXPECT_EQ(clock.trace(), expected);
    }
    EXPECT_EQ(pointer(), before);
    EXPECT_FALSE(state_.last_posted_at());  // background posts are not the guard's business
}

TEST_F(InputEvents, ButtonNamesAreExactAndAWrongOneSendsNothing) {
    for (bool foreground : {false, true}) {
        // The capital L is the point: names are matched as written, without folding case. The
        // position is one where a foreground click on Notes goes through, so the button name is
        // the sole reason for the refusal.
        common::Status status = click_at(kNotes, "Left", 1, foreground, {480, 152}, input_);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().render(), "button must be left, right or middle, not `Left`");
    }
    EXPECT_TRUE(events().empty());
    // The trace holds events and pauses alike, so an empty one also shows that no time was spent
    // before the refusal.
    EXPECT_TRUE(clock_.trace().empty());
}

TEST_F(InputEvents, AForegroundClickHitTestsMovesThePointerAndClicksAtTheHidTap) {
    ASSERT_TRUE(click_at(kNotes, "left", 2, true, {480, 152}, input_));
    // The pointer moves once, followed by 30 ms before the first press; the second click of the
    // pair follows without another move.
    EXPECT_EQ(clock_.trace(),
              (Trace{"mouse_moved", "30ms", "left_mouse_down", "20ms", "left_mouse_up", "40ms",
                     "left_mouse_down", "20ms", "left_mouse_up", "40ms"}));
    for (const Json& e : events()) {
        EXPECT_EQ(e["mode"], "hid");
        EXPECT_EQ(e["pid"], kNotes);
    }
    EXPECT_EQ(events()[0].contains("click_state"), false);
    EXPECT_EQ(pointer(), Json::array({480.0, 152.0}));
    // The manual clock advances by the pauses alone. The last post is the second release, and the
    // 40 ms after it are what separates the stamp from now.
    EXPECT_EQ(state_.last_posted_at(), clock_.now() - std::chrono::milliseconds(40));
    EXPECT_FALSE(state_.front_lost());

    // Under another app's window nothing is sent and the pointer stays.
    mark_ = desktop_.log_mark();
    // The hit test comes before the move, so a refused click leaves the pointer at (480, 152),
    // where the previous click put it.
    common::Status covered = click_at(kNotes, "left", 1, true, {200, 650}, input_);
    ASSERT_FALSE(covered);
    EXPECT_EQ(covered.error().render(),
              "not_target: another window (Palette, pid 504, layer 3) is at (200, 650); nothing "
              "was done");
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(pointer(), Json::array({480.0, 152.0}));
}

TEST_F(InputEvents, ScrollAmountsAreClampedAndDirectionsPickTheWheel) {
    struct Case {
        const char* direction;
        std::int32_t amount;
        // Vertical lines first, horizontal second. Up and left are positive, down and right
        // negative.
        Json lines;
    };
    // Amounts are held between 1 and 50 before the sign is applied: 0 and -4 both scroll one line,
    // and 100 scrolls 50.
    const std::vector<Case> cases = {
        {"down", 0, {-1, 0}},   {"down", -4, {-1, 0}}, {"down", 100, {-50, 0}},
        {"down", 50, {-50, 0}}, {"up", 3, {3, 0}},     {"down", 3, {-3, 0}},
        {"left", 3, {0, 3}},    {"right", 3, {0, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.amount);
        mark_ = desktop_.log_mark();
        ASSERT_TRUE(scroll_at(kNotes, c.direction, c.amount, false, {400, 300}, input_));
        std::vector<Json> sent = events();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["type"], "scroll_wheel");
        EXPECT_EQ(sent[0]["mode"], "pid");
        EXPECT_EQ(sent[0]["lines"], c.lines);
        EXPECT_EQ(sent[0]["x"], 400.0);
        EXPECT_EQ(sent[0]["y"], 300.0);
    }
    // A pause would add an entry of its own. Eight scrolls that leave eight entries therefore ran
    // without waiting.
    EXPECT_EQ(clock_.trace().size(), cases.size());  // no pauses

    mark_ = desktop_.log_mark();
    common::Status unknown = scroll_at(kNotes, "Up", 3, false, {400, 300}, input_);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().render(), "direction must be up, down, left or right, not `Up`");
    // Widgets covers this point, which matters in the foreground, where the hit test runs. Both
    // refusals share one mark, so the empty list below answers for the two of them.
    common::Status covered = scroll_at(kNotes, "up", 3, true, {600, 340}, input_);
    ASSERT_FALSE(covered);
    EXPECT_EQ(covered.error().render(),
              "not_target: another window (Widgets, pid 503, layer 20, \"Weather\") is at (600, "
              "340); nothing was done");
    EXPECT_TRUE(events().empty());

    // In the foreground, at the HID tap, without moving the pointer first.
    ASSERT_TRUE(scroll_at(kNotes, "up", 2, true, {400, 300}, input_));
    std::vector<Json> sent = events();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["mode"], "hid");
    EXPECT_EQ(sent[0]["lines"], Json::array({2, 0}));
}

TEST_F(InputEvents, TextIsTypedAsOneUnicodePairPerCharacter) {
    // U+1F600 lies beyond 16 bits and needs a surrogate pair. Less 0x10000 it is 0xF600; its upper
    // ten bits, 0x3D, are added to 0xD800 and its lower ten, 0x200, to 0xDC00, giving D83D and
    // DE00.
    EXPECT_EQ(utf16_units(U'😀'), (std::u16string{u'\xD83D', u'\xDE00'}));
    EXPECT_EQ(utf16_units(U'a'), u"a");
    type_text(kNotes, "a😀b", false, input_);
    std::vector<Json> sent = events();
    // Two events for each of three characters. Splitting the text by UTF-16 units would give
    // eight, and by UTF-8 bytes twelve.
    ASSERT_EQ(sent.size(), 6u);
    const char* texts[] = {"a", "a", "😀", "😀", "b", "b"};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i]["type"], i % 2 == 0 ? "key_down" : "key_up");
        EXPECT_EQ(sent[i]["text"], texts[i]);  // a broken surrogate pair would log U+FFFD
        // The key code stays 0 for every character, whatever it is; the character itself travels
        // as the event's text.
        EXPECT_EQ(sent[i]["key_code"], 0);
        EXPECT_FALSE(sent[i].contains("flags"));
        EXPECT_EQ(sent[i]["mode"], "pid");
    }
    // The release follows its press at once, and the 8 ms come after the complete pair.
    EXPECT_EQ(clock_.trace(), (Trace{"key_down", "key_up", "8ms", "key_down", "key_up", "8ms",
                                     "key_down", "key_up", "8ms"}));
    // The log shows what was sent; this asks the target's text field what it made of it.
    EXPECT_EQ(input_testing::focused_value(kNotes), "a😀b");
}

// A Stop check asked before every character and every combination: once it says yes
// nothing more is sent, in either mode, and the count says how much went out.
TEST_F(InputEvents, AStopSeenBetweenInputsEndsTypingAndKeyLists) {
    // Four identical presses of key code 48 without modifiers, as many as the text below has
    // characters, so the same counts apply to both functions.
    const std::vector<keys::Combo> tabs(4, keys::Combo{0, keys::kNoKeyChar, 48});
    for (bool foreground : {false, true}) {
        SCOPED_TRACE(foreground ? "foreground" : "background");
        mark_ = desktop_.log_mark();
        int checks = 0;
        // Says yes on the third question and no on a fourth. The count of exactly 3 below
        // therefore shows that the code stops asking once it has been told to stop.
        const StopCheck third_is_stopped = [&] { return ++checks == 3; };
        // Returns characters, not events or bytes: "a" and the emoji went out as two pairs, so 2
        // comes back while the log holds four events.
        EXPECT_EQ(type_text(kNotes, "a😀bc", foreground, input_, third_is_stopped), 2u);
        EXPECT_EQ(checks, 3);
        std::vector<Json> sent = events();
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(sent[2]["text"], "😀");
        for (const Json& e : sent) EXPECT_EQ(e["mode"], foreground ? "hid" : "pid");

        mark_ = desktop_.log_mark();
        // The check refers to this counter, so without the reset it would go on from 3 and not say
        // yes again.
        checks = 0;
        EXPECT_EQ(press_combos(kNotes, tabs, foreground, input_, third_is_stopped), 2u);
        EXPECT_EQ(events().size(), 4u);

        // With no check, or one that never stops, everything goes.
        mark_ = desktop_.log_mark();
        EXPECT_EQ(type_text(kNotes, "a😀bc", foreground, input_), 4u);
        EXPECT_EQ(press_combos(kNotes, tabs, foreground, input_, [] { return false; }), 4u);
        EXPECT_EQ(events().size(), 8u + 8u);
    }
    // A Stop before the first sends nothing.
    mark_ = desktop_.log_mark();
    // The check is asked before the first input too, so a stop that is already pending lets
    // nothing out and the count is 0.
    EXPECT_EQ(type_text(kNotes, "abc", false, input_, [] { return true; }), 0u);
    EXPECT_EQ(press_combos(kNotes, tabs, false, input_, [] { return true; }), 0u);
    EXPECT_TRUE(events().empty());
}

TEST_F(InputEvents, ACombinationCarriesItsModifiersAsFlagsOnOnePair) {
    const std::uint64_t flags = keys::kFlagCommand | keys::kFlagShift;
    // A combination is given as flags, key character and key code. The second one has no
    // modifiers, to show that Command and Shift from the first do not carry over.
    press_combos(kNotes, {keys::Combo{flags, 'Z', 6}, keys::Combo{0, keys::kNoKeyChar, 36}}, true,
                 input_);
    std::vector<Json> sent = events();
    ASSERT_EQ(sent.size(), 4u);  // no key events for the modifier keys themselves
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[i]["key_code"], 6);
        EXPECT_EQ(sent[i]["flags"], flags);
        EXPECT_EQ(sent[i]["mode"], "hid");
    }
    EXPECT_EQ(sent[2]["key_code"], 36);
    EXPECT_FALSE(sent[2].contains("flags"));
    // Unlike typed characters, a combination is held for 15 ms between press and release, and 30
    // ms follow the release.
    EXPECT_EQ(clock_.trace(),
              (Trace{"key_down", "15ms", "key_up", "30ms", "key_down", "15ms", "key_up", "30ms"}));
    // The stamp is the last foreground post: the second key-up, 30 ms before the end.
    EXPECT_EQ(state_.last_posted_at(), clock_.now() - std::chrono::milliseconds(30));
}

// drag_between has no parameter for the mode, so each of its events is expected at the HID tap.
TEST_F(InputEvents, ADragAlwaysGoesThroughTheForegroundInTwelveSteps) {
    const ffi::Point from{200, 300};
    const ffi::Point to{440.5, 420.1};
    ASSERT_TRUE(drag_between(kNotes, from, to, input_));
    // The steps come to one move, one press, twelve drags and one release, the fifteen events
    // counted below. Waiting happens after the move and after each drag, not after the press or
    // the release.
    Trace expected{"mouse_moved", "50ms", "left_mouse_down"};
    for (int i = 0; i < 12; ++i) {
        expected.push_back("left_mouse_dragged");
        expected.push_back("16ms");
    }
    expected.push_back("left_mouse_up");
    EXPECT_EQ(clock_.trace(), expected);
    std::vector<Json> sent = events();
    ASSERT_EQ(sent.size(), 15u);
    for (const Json& e : sent) {
        EXPECT_EQ(e["mode"], "hid");
        EXPECT_FALSE(e.contains("click_state"));
    }
    EXPECT_EQ(sent[0]["x"], from.x);
    EXPECT_EQ(sent[1]["y"], from.y);
    // The move and the press take positions 0 and 1, so step i is found at 1 + i. Step 6 lies
    // halfway: x = 200 + 0.5 * 240.5 = 320.25 and y = 300 + 0.5 * 120.1 = 360.05.
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(sent[1 + i]["x"].get<double>(), from.x + i / 12.0 * (to.x - from.x));
        EXPECT_DOUBLE_EQ(sent[1 + i]["y"].get<double>(), from.y + i / 12.0 * (to.y - from.y));
    }
    EXPECT_EQ(sent[13]["x"], to.x);  // the twelfth step lands on `to` exactly
    EXPECT_EQ(sent[13]["y"], to.y);
    EXPECT_EQ(sent[14]["x"], to.x);
    EXPECT_EQ(pointer(), Json::array({to.x, to.y}));

    // Either end covered: the first failure, and nothing sent.
    mark_ = desktop_.log_mark();
    // The start is free and the end is under the palette. Both points must be tested before the
    // press, or the button would go down with nowhere to let go.
    common::Status covered_end = drag_between(kNotes, from, {200, 650}, input_);
    ASSERT_FALSE(covered_end);
    EXPECT_EQ(covered_end.error().render(),
              "not_target: another window (Palette, pid 504, layer 3) is at (200, 650); nothing "
              "was done");
    // With both ends covered the message names the menu bar, which is over the start, so the start
    // is tested first.
    common::Status both = drag_between(kNotes, {50, 10}, {200, 650}, input_);
    ASSERT_FALSE(both);
    EXPECT_EQ(both.error().render(),
              "not_target: another window (Window Server, pid 150, layer 24, \"Menubar\") is at "
              "(50, 10); nothing was done");
    EXPECT_TRUE(events().empty());
}

TEST_F(InputEvents, WhenThePersonSwitchesAppsMidTypingTheRestIsNotSent) {
    // The person brings the browser to the front after the first character.
    clock_.during_pause([&](int pause) {
        // Pause 1 is the 8 ms after "a". The switch happens inside that pause, so "b" is the first
        // character to meet another app in front.
        if (pause == 1) bring_browser_to_front();
    });
    type_text(kNotes, "abc", true, input_);
    std::vector<Json> sent = events();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["text"], "a");
    EXPECT_EQ(sent[1]["text"], "a");
    // The withheld input leaves its trace in this flag, which run_with_front_check later turns
    // into an error.
    EXPECT_TRUE(state_.front_lost());
    EXPECT_EQ(input_testing::focused_value(kNotes), "a");
}

TEST_F(InputEvents, ASwitchThePersonPlannedAfterTwoEventsStopsTheTypingBetweenCharacters) {
    // Here the desktop itself switches as soon as it has received two events, without waiting for
    // the clock's callback. The change is thus tied to the events and not to a pause.
    desktop_.verb({{"op", "front_after"}, {"bundle_id", "com.example.browser"}, {"events", 2}});
    type_text(kNotes, "abc", true, input_);
    // The first character's pair, the switch, and nothing of "b" or "c": the helper dropped
    // them, so they never reached the desktop.
    std::vector<std::string> kinds;
    // Reads the whole log and not just the events, so that the activation takes its place in the
    // order.
    for (const Json& e : desktop_.log(mark_)) {
        if (e["kind"] == "event")
            kinds.push_back(e["type"].get<std::string>() + " " + e["text"].get<std::string>());
        if (e["kind"] == "activate") kinds.push_back("activate " + e["by"].get<std::string>());
    }
    EXPECT_EQ(kinds, (Trace{"key_down a", "key_up a", "activate person"}));
    // Three pauses but a single pair: typing runs on through "b" and "c", and their events are
    // dropped at delivery. The loop itself is not cut short.
    EXPECT_EQ(clock_.trace(), (Trace{"key_down", "key_up", "8ms", "8ms", "8ms"}));
    EXPECT_TRUE(state_.front_lost());
    EXPECT_EQ(input_testing::focused_value(kNotes), "a");
}

TEST_F(InputEvents, InTheBackgroundThePlannedSwitchChangesNothing) {
    desktop_.verb({{"op", "front_after"}, {"bundle_id", "com.example.browser"}, {"events", 2}});
    type_text(kNotes, "abc", false, input_);
    // Background events are addressed to the process by its pid, so it makes no difference which
    // application is in front.
    EXPECT_EQ(events().size(), 6u);
    EXPECT_EQ(desktop_.log_of("activate", mark_).size(), 1u);  // the switch did happen
    EXPECT_FALSE(state_.front_lost());
    EXPECT_EQ(input_testing::focused_value(kNotes), "abc");
}

// The log entry of an event without its sequence number and time.
Json logged(Json entry) {
    entry.erase("seq");
    entry.erase("t");
    return entry;
}

// Compares entire log entries, so a field that turns up where it does not belong fails as well as
// one that is missing. The four calls mix both modes, and their events must appear in the order of
// the calls.
TEST_F(InputEvents, EveryEventIsLoggedWithEverythingItCarries) {
    type_text(kNotes, "a😀b", false, input_);
    ASSERT_TRUE(click_at(kNotes, "left", 2, true, {480, 152}, input_));
    press_combo(kNotes, keys::kFlagCommand | keys::kFlagShift, 6, true, input_);
    ASSERT_TRUE(scroll_at(kNotes, "left", 4, false, {400, 300}, input_));
    auto key = [](const char* type, const char* mode, const char* text, Json units) {
        return Json{{"kind", "event"}, {"type", type}, {"mode", mode},  {"pid", kNotes},
                    {"key_code", 0},   {"text", text}, {"units", units}};
    };
    auto mouse = [](const char* type, int click_state) {
        Json e = {{"kind", "event"}, {"type", type}, {"mode", "hid"}, {"pid", kNotes},
                  {"x", 480.0},      {"y", 152.0},   {"button", 0}};
        // 0 stands for "no click state": the member is left out, as it is on the move.
        if (click_state) e["click_state"] = click_state;
        return e;
    };
    const std::uint64_t flags = keys::kFlagCommand | keys::kFlagShift;
    const Json combo = {{"kind", "event"}, {"type", "key_down"}, {"mode", "hid"},
                        {"pid", kNotes},   {"key_code", 6},      {"flags", flags}};
    Json combo_up = combo;
    combo_up["type"] = "key_up";
    // The emoji's two units belong in one event. Spread over two events, each would carry half a
    // character.
    const Json pair = Json::array({0xD83D, 0xDE00});
    // Fourteen entries: six for the text, five for the move and the double click, two for the
    // combination and one for the scroll.
    const std::vector<Json> expected = {
        key("key_down", "pid", "a", {97}),
        key("key_up", "pid", "a", {97}),
        key("key_down", "pid", "😀", pair),
        key("key_up", "pid", "😀", pair),
        key("key_down", "pid", "b", {98}),
        key("key_up", "pid", "b", {98}),
        mouse("mouse_moved", 0),
        mouse("left_mouse_down", 1),
        mouse("left_mouse_up", 1),
        mouse("left_mouse_down", 2),
        mouse("left_mouse_up", 2),
        combo,
        combo_up,
        {{"kind", "event"},
         {"type", "scroll_wheel"},
         {"mode", "pid"},
         {"pid", kNotes},
         {"x", 400.0},
         {"y", 300.0},
         {"lines", {0, 4}}},
    };
    std::vector<Json> sent = events();
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(logged(sent[i]), expected[i]) << i;
}

TEST_F(InputEvents, OnceAnEventWasWithheldTheTargetComingBackChangesNothing) {
    clock_.during_pause([&](int pause) {
        // "b" falls between the two pauses and is withheld. By the time of "c" Notes is in front
        // again, and "c" and "d" are dropped all the same, because the flag outlasts the switch.
        // Otherwise the field could end up with "acd", a text with a hole in it.
        if (pause == 1) bring_browser_to_front();
        if (pause == 2) bring_notes_to_front();
    });
    type_text(kNotes, "abcd", true, input_);
    EXPECT_EQ(events().size(), 2u);
    EXPECT_TRUE(state_.front_lost());
    // A foreground event outside any front check is dropped too until the flag is cleared.
    ffi::Cf source = ffi::event_source_new();
    // A press without its release, so a delivery that succeeds raises the count by exactly one.
    ffi::Cf key = ffi::key_event_new(source.get(), 36, true);
    // Notes is in front at this moment, so the flag alone is what holds the event back.
    deliver_event(key.get(), kNotes, true, input_);
    EXPECT_EQ(events().size(), 2u);
    state_.clear_front_lost();
    // The same event again with nothing changed but the flag, and this time it goes out.
    deliver_event(key.get(), kNotes, true, input_);
    EXPECT_EQ(events().size(), 3u);
}

TEST_F(InputEvents, InTheBackgroundTheSameSwitchChangesNothing) {
    clock_.during_pause([&](int pause) {
        if (pause == 1) bring_browser_to_front();
    });
    type_text(kNotes, "abc", false, input_);
    std::vector<Json> sent = events();
    ASSERT_EQ(sent.size(), 6u);
    // The events still go to Notes although the browser is in front from the first pause on.
    for (const Json& e : sent) EXPECT_EQ(e["pid"], kNotes);
    EXPECT_FALSE(state_.front_lost());
    EXPECT_EQ(input_testing::focused_value(kNotes), "abc");
}

TEST_F(InputEvents, ATargetThatIsNotInFrontGetsNoForegroundEventAtAll) {
    bring_browser_to_front();
    // Serves as the counterpart: foreground input does work while the browser is in front, as long
    // as the browser is the target.
    ASSERT_TRUE(click_at(kBrowser, "left", 1, true, {1000, 500}, input_));
    EXPECT_EQ(events().size(), 3u);  // the browser is in front: move, down, up
    mark_ = desktop_.log_mark();
    // A key press has no position to hit-test, so the check of the front application is what stops
    // it. The call reports nothing itself; the flag set below is the sign of the loss.
    press_combo(kNotes, 0, 36, true, input_);
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(state_.front_lost());
}

TEST_F(InputEvents, TheFrontCheckTurnsALostFrontIntoTheCallsError) {
    // Reports success whether or not its text arrived. An error can thus come from nowhere but the
    // front check looking at the flag.
    auto typing = [&] {
        type_text(kNotes, "abc", true, input_);
        return common::Result<std::string>("typed 3 characters as key events (foreground)");
    };
    common::Result<std::string> kept = run_with_front_check(kNotesApp, typing, input_);
    EXPECT_EQ(kept, std::string("typed 3 characters as key events (foreground)"));
    EXPECT_EQ(events().size(), 6u);

    mark_ = desktop_.log_mark();
    // The clock goes on counting pauses from the first call, so the next one is not number 1. The
    // callback remembers the first number it sees and switches at that one.
    int pauses_before = 0;
    clock_.during_pause([&](int pause) {
        if (pauses_before == 0) pauses_before = pause;  // the first pause of this call
        if (pause == pauses_before) bring_browser_to_front();
    });
    // The success text from typing is discarded and replaced by the error, since two of the three
    // characters were withheld.
    common::Result<std::string> lost = run_with_front_check(kNotesApp, typing, input_);
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error().render(),
              "not_target: Notes was no longer in front, so the rest of the input was not sent; "
              "call computer_get_state");
    EXPECT_EQ(events().size(), 2u);
    // The front check clears the flag once it has reported the loss. Left set, it would go on
    // dropping foreground events in later calls.
    EXPECT_FALSE(state_.front_lost());
}

}  // namespace
}  // namespace computer::mac
