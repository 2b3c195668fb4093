// The platform seam against a small desktop (tests/scenes/small.json): what callers rely
// on from accessibility, the window list, event delivery, the idle timer and own panels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "computer/ffi/accessibility.h"
#include "computer/ffi/appkit.h"
#include "computer/ffi/bundle.h"
#include "computer/ffi/quartz.h"
#include "support/served_desktop.h"

namespace {

using namespace computer::ffi;
using common::Json;
using test_support::ServedDesktop;

// Drives the platform calls from outside and checks what a caller sees: elements, window lists,
// posted events, idle time, panels and bundles. Each fixture test serves its own desktop, acts
// through the ffi functions or through `desktop.verb`, which plays the person or changes the
// scene, and then reads the result back through the ffi functions or the desktop's log. The
// helpers below fetch elements anew for each call, so they see the state after the last action.
// Many steps build on the state left by the steps before them in the same test, so their order
// matters.
constexpr pid_t kNotes = 501;
// These two pids come from the scene. A relaunch gives the app a different pid, so after one the
// constant no longer names a running app.
constexpr pid_t kBrowser = 502;

// The first element in the subtree of `root` with this role and (when given) title.
Cf find_element(CfRef root, std::string_view role, std::string_view title = {}) {
    // An explicit stack of owned references walks the tree depth first, testing `root` itself
    // before its descendants. When nothing matches, the result is an empty Cf.
    std::vector<Cf> stack{Cf::retain(root)};
    while (!stack.empty()) {
        Cf e = stack.back();
        stack.pop_back();
        // A missing attribute equals no string, so an element without a role or title is passed
        // over instead of ending the search.
        if (copy_string_attr(e.get(), "AXRole") == role &&
            (title.empty() || copy_string_attr(e.get(), "AXTitle") == title))
            return e;
        AxResult<Cf> children = ax_copy_attribute(e.get(), "AXChildren");
        // An element that cannot give its children counts as a leaf; the rest of the stack is
        // still searched.
        if (!children) continue;
        std::vector<CfRef> items = cf_array_items(children->get());
        // Pushing in reverse puts the first child on top, so children A, B, C are visited as A, B,
        // C and "first" means tree order. Each item is retained because the array that holds it is
        // released at the end of this round.
        for (auto it = items.rbegin(); it != items.rend(); ++it) stack.push_back(Cf::retain(*it));
    }
    return {};
}

// Gives an empty Cf when the app has no focused window or does not answer, so callers that need
// the window should check it.
Cf focused_window(pid_t pid) {
    Cf app = ax_application_element(pid);
    AxResult<Cf> window = ax_copy_attribute(app.get(), "AXFocusedWindow");
    return window ? *window : Cf{};
}

// Reads the value of whatever has the focus in the app. The two bracketed texts let a failed
// comparison show which step gave nothing: finding the focused element or reading its value.
std::string field_value(pid_t pid) {
    Cf app = ax_application_element(pid);
    AxResult<Cf> field = ax_copy_attribute(app.get(), "AXFocusedUIElement");
    if (!field) return "<no focused element>";
    return copy_string_attr(field->get(), "AXValue").value_or("<no value>");
}

// GoogleTest builds a new fixture object for every test, so closed windows, typed text, revoked
// permissions and log entries do not carry over from one test to the next.
class SeamTest : public ::testing::Test {
  protected:
    ServedDesktop desktop{"small.json"};
};

// Asks for ten attributes in one call and checks each slot by its index in the list of names.
// Adding a name in the middle shifts all the indexes after it.
TEST_F(SeamTest, MultipleAttributesAnswerInOrderWithErrorPlaceholders) {
    Cf app = ax_application_element(kNotes);
    AxResult<Cf> field = ax_copy_attribute(app.get(), "AXFocusedUIElement");
    ASSERT_TRUE(field);
    Cf names = make_cf_string_array({"AXRole", "AXSubrole", "AXValue", "AXPosition", "AXSize",
                                     "AXChildren", "AXPlaceholderValue", "AXEnabled", "AXFocused",
                                     "AXNoSuchAttribute"});
    // The call as a whole succeeds even though some names have no value. Those slots hold an error
    // value, which keeps the others at their own index.
    AxResult<Cf> reply = ax_copy_attributes(field->get(), names.get());
    ASSERT_TRUE(reply);
    std::vector<CfRef> v = cf_array_items(reply->get());
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(cf_string(v[0]), "AXTextField");
    EXPECT_EQ(ax_value_type(v[1]), AxValueType::error);
    EXPECT_EQ(ax_value_error(v[1]), kAxErrorAttributeUnsupported);
    EXPECT_EQ(cf_string(v[2]), "milk");
    EXPECT_EQ(ax_value_point(v[3]), (Point{120, 140}));
    EXPECT_EQ(ax_value_size(v[4]), (Size{300, 24}));
    // Having no children is an answer, not an error: the slot is an empty array, unlike the error
    // value for the unsupported subrole.
    EXPECT_TRUE(cf_is_array(v[5]));
    EXPECT_TRUE(cf_array_items(v[5]).empty());
    EXPECT_EQ(cf_string(v[6]), "Item");
    // `cf_bool` takes an owning Cf while the array items are plain references, hence the retain.
    EXPECT_EQ(cf_bool(Cf::retain(v[7])), true);
    EXPECT_EQ(cf_bool(Cf::retain(v[8])), true);
    EXPECT_EQ(ax_value_type(v[9]), AxValueType::error);

    EXPECT_EQ(element_frame(field->get()), (Rect{120, 140, 300, 24}));
    // The slider's value is a floating number; the checkbox's a whole one.
    Cf window = focused_window(kNotes);
    Cf slider = find_element(window.get(), "AXSlider");
    AxResult<Cf> volume = ax_copy_attribute(slider.get(), "AXValue");
    ASSERT_TRUE(volume);
    // The kind of number is checked apart from its value, since a caller could not tell a whole 1
    // from a real 1.0 by the double alone.
    EXPECT_TRUE(cf_number_is_float(volume->get()));
    EXPECT_EQ(cf_number_double(volume->get()), 0.5);
    Cf check = find_element(window.get(), "AXCheckBox", "Remember");
    AxResult<Cf> checked = ax_copy_attribute(check.get(), "AXValue");
    ASSERT_TRUE(checked);
    EXPECT_FALSE(cf_number_is_float(checked->get()));
    EXPECT_TRUE(cf_is_number(*checked));
}

// Covers identity and writing. Each write is read back through the same element `a`, so the
// element must stay usable while its text changes.
TEST_F(SeamTest, ElementsEqualAsThePlatformSaysAndAttributesWriteThrough) {
    Cf app = ax_application_element(kNotes);
    AxResult<Cf> a = ax_copy_attribute(app.get(), "AXFocusedUIElement");
    AxResult<Cf> b = ax_copy_attribute(app.get(), "AXFocusedUIElement");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->get(), b->get());              // two objects ...
    EXPECT_TRUE(cf_equal(a->get(), b->get()));  // ... for one element
    EXPECT_FALSE(cf_equal(a->get(), app.get()));

    EXPECT_EQ(ax_is_attribute_settable(a->get(), "AXSelectedText"), true);
    EXPECT_EQ(ax_is_attribute_settable(a->get(), "AXRole"), false);
    // Insert at the cursor (the end), then select all and replace.
    Cf inserted = make_cf_string(" and eggs");
    // Writing the selected text replaces the selection. Here that is an empty one after "milk", so
    // the nine characters of " and eggs" are added and the length becomes 4 + 9 = 13.
    EXPECT_EQ(ax_set_attribute(a->get(), "AXSelectedText", inserted.get()), kAxSuccess);
    EXPECT_EQ(copy_string_attr(a->get(), "AXValue"), "milk and eggs");
    AxResult<Cf> count = ax_copy_attribute(a->get(), "AXNumberOfCharacters");
    ASSERT_TRUE(count);
    EXPECT_EQ(cf_number_double(count->get()), 13);
    // The range is a start and a length, so {0, 13} covers the whole text and the next write
    // replaces all of it instead of inserting.
    Cf all = make_ax_range({0, 13});
    EXPECT_EQ(ax_set_attribute(a->get(), "AXSelectedTextRange", all.get()), kAxSuccess);
    EXPECT_EQ(copy_string_attr(a->get(), "AXSelectedText"), "milk and eggs");
    Cf bread = make_cf_string("bread");
    EXPECT_EQ(ax_set_attribute(a->get(), "AXSelectedText", bread.get()), kAxSuccess);
    EXPECT_EQ(copy_string_attr(a->get(), "AXValue"), "bread");

    // The desktop also logs writes, with attribute and value. Only the last entry is compared, as
    // the earlier writes are in the log too.
    std::vector<Json> sets = desktop.log_of("set");
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.back()["attribute"], "AXSelectedText");
    EXPECT_EQ(sets.back()["value"], "bread");
}

TEST_F(SeamTest, ActionsRunBehavioursAndAGoneWindowAnswersInvalidElement) {
    Cf window = focused_window(kNotes);
    ASSERT_TRUE(window);
    AxResult<std::uint32_t> id = ax_window_id(window.get());
    ASSERT_TRUE(id);
    // This is the number the window list reports for the same window, which lets callers match an
    // element to its listed window.
    EXPECT_EQ(*id, 11u);

    Cf save = find_element(window.get(), "AXButton", "Save");
    AxResult<Cf> actions = ax_copy_action_names(save.get());
    ASSERT_TRUE(actions);
    ASSERT_EQ(cf_array_items(actions->get()).size(), 1u);
    EXPECT_EQ(cf_string(cf_array_items(actions->get())[0]), "AXPress");
    EXPECT_EQ(ax_perform_action(save.get(), "AXPress"), kAxSuccess);
    // The refused action leaves no trace in the log: the count below is one, for the press alone.
    EXPECT_EQ(ax_perform_action(save.get(), "AXShowMenu"), kAxErrorActionUnsupported);
    Cf status = find_element(window.get(), "AXStaticText");
    EXPECT_EQ(copy_string_attr(status.get(), "AXValue"), "saved");
    ASSERT_EQ(desktop.log_of("action").size(), 1u);
    EXPECT_EQ(desktop.log_of("action")[0]["action"], "AXPress");

    Cf close = find_element(window.get(), "AXButton", "Close");
    EXPECT_EQ(ax_perform_action(close.get(), "AXPress"), kAxSuccess);
    // The references are still held, but what they stand for went with the window. The button and
    // the text inside it must fail just like the window itself.
    for (CfRef gone : {window.get(), save.get(), status.get()}) {
        AxResult<Cf> title = ax_copy_attribute(gone, "AXTitle");
        ASSERT_FALSE(title);
        EXPECT_EQ(title.error(), kAxErrorInvalidElement);
        Cf names = make_cf_string_array({"AXRole"});
        AxResult<Cf> many = ax_copy_attributes(gone, names.get());
        // A gone element fails the whole batch call. This differs from an unsupported attribute,
        // which only fills its own slot with an error value.
        ASSERT_FALSE(many);
        EXPECT_EQ(many.error(), kAxErrorInvalidElement);
    }
    EXPECT_EQ(ax_error_message(kAxErrorInvalidElement), "stale_state: the element is gone");
}

// Measures how long a read of a hung app blocks under each of the two timeouts used by callers.
TEST_F(SeamTest, AHungAppTimesOutWithinTheMessagingTimeout) {
    // Thirty seconds outlasts both timed reads together, at most about five seconds, so neither
    // can end because the app recovered.
    desktop.verb({{"op", "hang"}, {"pid", kNotes}, {"seconds", 30}});
    Cf app = ax_application_element(kNotes);
    struct Case {
        float timeout;
        double at_least, below;
    };
    // The lower bound shows that the call really waited and did not fail at once; the upper bound
    // shows that it gave up at its own timeout. The lower bounds sit just under the timeouts to
    // allow for clock rounding.
    for (Case c : {Case{kAxListingTimeoutSeconds, 0.24, 1.0}, Case{kAxTimeoutSeconds, 2.99, 4.0}}) {
        SCOPED_TRACE(c.timeout);
        // The timeout is set anew on the same element in each round, so the second round also
        // shows that a later setting replaces the earlier one.
        EXPECT_EQ(ax_set_messaging_timeout(app.get(), c.timeout), kAxSuccess);
        auto start = std::chrono::steady_clock::now();
        AxResult<Cf> title = ax_copy_attribute(app.get(), "AXTitle");
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(title);
        EXPECT_EQ(title.error(), kAxErrorCannotComplete);
        EXPECT_GE(took.count(), c.at_least);
        EXPECT_LT(took.count(), c.below);
    }
    // The window server still answers for a hung app, and other apps answer at once.
    Cf windows = copy_on_screen_windows();
    EXPECT_FALSE(cf_array_items(windows.get()).empty());
    Cf browser = ax_application_element(kBrowser);
    EXPECT_EQ(copy_string_attr(browser.get(), "AXTitle"), "Browser");
    // Once it responds again, so do its elements.
    desktop.verb({{"op", "hang"}, {"pid", kNotes}, {"seconds", 0}});
    EXPECT_EQ(copy_string_attr(app.get(), "AXTitle"), "Notes");
    EXPECT_EQ(ax_error_message(kAxErrorCannotComplete),
              "the app did not respond to accessibility (it may be busy)");
}

TEST_F(SeamTest, UntrustedAccessAnswersApiDisabled) {
    EXPECT_TRUE(ax_is_trusted(false));
    desktop.verb({{"op", "permission"}, {"name", "accessibility"}, {"on", false}});
    // The argument says whether to ask the person. The three calls with false raise no prompt,
    // which is why the log holds exactly one at the end.
    EXPECT_FALSE(ax_is_trusted(false));
    Cf app = ax_application_element(kNotes);
    AxResult<Cf> title = ax_copy_attribute(app.get(), "AXTitle");
    ASSERT_FALSE(title);
    EXPECT_EQ(title.error(), kAxErrorApiDisabled);
    EXPECT_EQ(ax_error_message(title.error()), "permission_missing: accessibility");
    // The scene's prompt grants it: the asking call still answers false, the next true.
    EXPECT_FALSE(ax_is_trusted(true));
    EXPECT_TRUE(ax_is_trusted(false));
    EXPECT_EQ(desktop.log_of("prompt").size(), 1u);
}

TEST_F(SeamTest, WindowListIsFrontToBackWithThePlatformKeys) {
    // Reduces the current list to number and title, in list order. A missing number reads as -1
    // and a missing title as an empty string, so a withheld title does not stop the listing.
    auto listed = [] {
        std::vector<std::pair<double, std::string>> out;
        // The list stays in a variable because the items looped over are only references into it.
        Cf list = copy_on_screen_windows();
        for (CfRef w : cf_array_items(list.get()))
            out.emplace_back(cf_number_double(cf_dictionary_value(w, kWindowNumber)).value_or(-1),
                             cf_string(cf_dictionary_value(w, kWindowName)).value_or(""));
        return out;
    };
    using Row = std::pair<double, std::string>;
    // Higher layers first (menu bar 24, Dock 20), then ordinary windows; the minimised
    // window (12) is not on screen.
    std::vector<Row> first = listed();
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].second, "Menubar");
    EXPECT_EQ(first[1].second, "Dock");
    EXPECT_EQ(first[2], (Row{11, "Shopping"}));
    EXPECT_EQ(first[3], (Row{21, "Start"}));

    Cf list = copy_on_screen_windows();
    // Index 2 is the frontmost ordinary window, as the menu bar and the Dock take the first two
    // places.
    CfRef notes = cf_array_items(list.get())[2];
    EXPECT_EQ(cf_number_double(cf_dictionary_value(notes, kWindowOwnerPid)), kNotes);
    EXPECT_EQ(cf_string(cf_dictionary_value(notes, kWindowOwnerName)), "Notes");
    EXPECT_EQ(cf_number_double(cf_dictionary_value(notes, kWindowLayer)), 0);
    EXPECT_TRUE(cf_number_is_float(cf_dictionary_value(notes, kWindowAlpha)));
    EXPECT_EQ(cf_number_double(cf_dictionary_value(notes, kWindowAlpha)), 1.0);
    EXPECT_EQ(rect_from_bounds(cf_dictionary_value(notes, kWindowBounds)),
              (Rect{100, 100, 600, 400}));
    // A value that is no bounds dictionary, here the title string, gives nullopt and not an empty
    // rectangle.
    EXPECT_EQ(rect_from_bounds(cf_dictionary_value(notes, kWindowName)), std::nullopt);

    desktop.verb({{"op", "front"}, {"bundle_id", "com.example.browser"}});
    // Bringing an app forward reorders only the ordinary windows, so its window moves to index 2
    // and not to index 0.
    EXPECT_EQ(listed()[2], (Row{21, "Start"}));
    // The reply carries the number of the new window, which the next check uses because the scene
    // file does not fix it.
    Json cover = desktop.verb({{"op", "cover"}, {"x", 10}, {"y", 10}, {"w", 50}, {"h", 50}});
    EXPECT_EQ(listed()[2], (Row{cover["window"].get<double>(), "Cover"}));
    // Titles are only for processes allowed to record the screen.
    desktop.verb({{"op", "permission"}, {"name", "screen_recording"}, {"on", false}});
    EXPECT_FALSE(screen_capture_allowed());
    for (const Row& row : listed()) EXPECT_EQ(row.second, "");
    // The scene's prompt grants it, after the asking call: that call answers the old state.
    EXPECT_FALSE(request_screen_capture());
    EXPECT_TRUE(screen_capture_allowed());
}

// Compares the two ways to send input. Events posted to the HID stream go where the person's input
// would go; events posted to a pid reach that process whatever is in front. The later steps rely
// on Notes being in front until the browser is clicked.
TEST_F(SeamTest, HidEventsGoToTheFrontAppAndMoveThePointerPostedOnesReachOnePid) {
    Cf source = event_source_new();
    // Sends a press and a release. The key code stays 0 for every character, because the attached
    // Unicode text says what is typed. `pid` is ignored when `hid` is true.
    auto type = [&](char16_t ch, bool hid, pid_t pid) {
        for (bool down : {true, false}) {
            Cf key = key_event_new(source.get(), 0, down);
            char16_t units[1] = {ch};
            event_set_unicode(key.get(), std::u16string_view(units, 1));
            hid ? post_event_hid(key.get()) : post_event_to_pid(pid, key.get());
        }
    };
    // Notes is in front; its text field has the focus.
    std::uint64_t mark = desktop.log_mark();
    type(u'!', true, 0);
    EXPECT_EQ(field_value(kNotes), "milk!");
    // Typed at the browser's process: Notes' field is untouched.
    type(u'?', false, kBrowser);
    EXPECT_EQ(field_value(kNotes), "milk!");
    std::vector<Json> events = desktop.log_of("event", mark);
    // Two characters, each with a press and a release, make four entries; indexes 0 and 2 are the
    // two presses.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]["mode"], "hid");
    EXPECT_EQ(events[0]["pid"], kNotes);
    EXPECT_EQ(events[0]["text"], "!");
    EXPECT_EQ(events[2]["mode"], "pid");
    EXPECT_EQ(events[2]["pid"], kBrowser);

    // A background click on Save presses it without moving the pointer or the front.
    Json pointer = desktop.verb({{"op", "pointer"}});
    for (EventType t : {EventType::left_mouse_down, EventType::left_mouse_up}) {
        Cf click = mouse_event_new(source.get(), t, {480, 152}, 0);
        event_set_click_state(click.get(), 1);
        post_event_to_pid(kNotes, click.get());
    }
    EXPECT_EQ(desktop.verb({{"op", "pointer"}}), pointer);
    Cf status = find_element(focused_window(kNotes).get(), "AXStaticText");
    EXPECT_EQ(copy_string_attr(status.get(), "AXValue"), "saved");

    // A foreground click on the browser's window moves the pointer and activates it.
    Cf move = mouse_event_new(source.get(), EventType::mouse_moved, {800, 650}, 0);
    post_event_hid(move.get());
    EXPECT_EQ(desktop.verb({{"op", "pointer"}}), Json::array({800.0, 650.0}));
    // The press alone brings the app forward; no release is sent.
    Cf down = mouse_event_new(source.get(), EventType::left_mouse_down, {800, 650}, 0);
    post_event_hid(down.get());
    Cf system = ax_system_wide_element();
    AxResult<Cf> front = ax_copy_attribute(system.get(), "AXFocusedApplication");
    ASSERT_TRUE(front);
    EXPECT_EQ(ax_element_pid(front->get()), kBrowser);
    EXPECT_TRUE(RunningApplication::with_pid(kBrowser)->is_active());
    EXPECT_FALSE(RunningApplication::with_pid(kNotes)->is_active());
    // Counted from the mark, so this also shows that the typing at the browser's process and the
    // background click on Save activated nothing.
    EXPECT_EQ(desktop.log_of("activate", mark).size(), 1u);

    // A menu shortcut posted to Notes presses the enabled item; a disabled one does nothing.
    Cf save = key_event_new(source.get(), 1, true);  // "s"
    event_set_flags(save.get(), kEventFlagCommand);
    // The browser is in front by now, so the shortcut can only reach Notes because it is posted to
    // its pid.
    post_event_to_pid(kNotes, save.get());
    EXPECT_EQ(copy_string_attr(status.get(), "AXValue"), "saved by menu");
    Cf exporting = key_event_new(source.get(), 14, true);  // "e"
    event_set_flags(exporting.get(), kEventFlagCommand | kEventFlagShift);
    post_event_to_pid(kNotes, exporting.get());
    // The count stays at one after both shortcuts: the disabled item adds no entry.
    EXPECT_EQ(desktop.log_of("menu_shortcut", mark).size(), 1u);
}

// Both kinds of input must reset the same timer, so the idle time is put back to ten seconds
// before the second kind is tried.
TEST_F(SeamTest, TheIdleTimerCountsThePersonsInputAndPostedEvents) {
    desktop.verb({{"op", "idle"}, {"seconds", 10}});
    EXPECT_GE(seconds_since_last_input(), 10.0);
    desktop.verb({{"op", "move"}, {"x", 5}, {"y", 5}});
    EXPECT_LT(seconds_since_last_input(), 1.0);
    desktop.verb({{"op", "idle"}, {"seconds", 10}});
    Cf source = event_source_new();
    Cf scroll = scroll_event_new(source.get(), -3, 0);
    event_set_location(scroll.get(), {400, 400});
    post_event_to_pid(kBrowser, scroll.get());
    EXPECT_LT(seconds_since_last_input(), 1.0);
    std::vector<Json> events = desktop.log_of("event");
    // The person's move reset the timer but is no entry of kind "event"; only the posted scroll
    // is.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["lines"], Json::array({-3, 0}));
}

// Follows a button press all the way round: a panel made here appears in the window list, the
// desktop clicks it, and the handler runs when this thread serves its main queue.
TEST_F(SeamTest, OwnPanelsAreWindowsOfThisProcessAndTheirButtonsReachTheMainThread) {
    ASSERT_TRUE(is_main_thread());
    std::vector<Screen> all = screens();
    ASSERT_EQ(all.size(), 1u);
    // AppKit coordinates: the visible frame starts above the Dock.
    EXPECT_EQ(all[0].frame, (Rect{0, 0, 1440, 900}));
    // AppKit counts y upwards from the bottom. The Dock takes 75 points below, and 900 - 75 - 800
    // = 25 points are left at the top.
    EXPECT_EQ(all[0].visible_frame, (Rect{0, 75, 1440, 800}));
    EXPECT_EQ(all[0].backing_scale, 2.0);

    std::atomic<int> presses{0};
    std::atomic<bool> on_main{false};
    // The handler captures the two atomics by reference, so they must outlive every press. A class
    // name can be registered only once in a process, so this one must not be used by another test.
    common::Result<ObjcClass> cls = register_class(
        "NivraSeamTestTarget", {ObjcMethod{"stop:", [&](const ObjcObject&, const ObjcObject&) {
                                               on_main = is_main_thread();
                                               ++presses;
                                           }}});
    ASSERT_TRUE(cls);
    ObjcObject target = new_instance(*cls);

    PanelSettings settings;
    settings.content = {1000, 40, 400, 40};
    Panel panel(settings);
    panel.add_label("kov is using Notes", {12, 11, 310, 18}, LabelStyle{});
    panel.add_button("Stop", {328, 6, 62, 28}, target, "stop:");
    // Picks the windows owned by this process out of the full list and checks on the way that each
    // lies on layer 25, one above the menu bar's 24.
    auto own_windows = [] {
        std::vector<Rect> out;
        Cf list = copy_on_screen_windows();
        for (CfRef w : cf_array_items(list.get()))
            if (cf_number_double(cf_dictionary_value(w, kWindowOwnerPid)) == ::getpid()) {
                EXPECT_EQ(cf_number_double(cf_dictionary_value(w, kWindowLayer)), 25);
                out.push_back(*rect_from_bounds(cf_dictionary_value(w, kWindowBounds)));
            }
        return out;
    };
    EXPECT_TRUE(own_windows().empty());  // made hidden
    panel.order_front_regardless();
    ASSERT_EQ(own_windows().size(), 1u);
    // The window list counts y downwards from the top of the screen. The panel's upper edge is 40
    // + 40 = 80 points above the bottom, which gives 900 - 80 = 820.
    EXPECT_EQ(own_windows()[0], (Rect{1000, 820, 400, 40}));

    // The person clicks Stop: the panel's bottom-left content point (328 + 31, 6 + 14).
    desktop.verb({{"op", "click"}, {"x", 1000 + 359}, {"y", 820 + 40 - 20}});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The press arrives through the main queue, which is this thread's own, so sleeping here would
    // never let the handler run. Serving in slices of 20 ms ends the wait soon after the press,
    // and the deadline keeps a lost press from blocking the test.
    while (presses == 0 && std::chrono::steady_clock::now() < deadline)
        serve_main_queue_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(on_main);
    // A click on the label is no press.
    desktop.verb({{"op", "click"}, {"x", 1000 + 20}, {"y", 820 + 20}});
    // Nothing signals that a press did not happen, so the queue is served for a fixed time in
    // which a wrong one would show up.
    serve_main_queue_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
    EXPECT_EQ(presses, 1);

    panel.order_out();
    EXPECT_TRUE(own_windows().empty());
}

// Posting does not wait for the receiver: the event is logged as queued while the app hangs and
// takes effect after the hang is lifted.
TEST_F(SeamTest, EventsToAHungAppWaitAndQuitAndRelaunchReplaceItsElements) {
    desktop.verb({{"op", "hang"}, {"pid", kNotes}, {"seconds", 30}});
    Cf source = event_source_new();
    Cf key = key_event_new(source.get(), 0, true);
    char16_t z = u'z';
    event_set_unicode(key.get(), std::u16string_view(&z, 1));
    post_event_to_pid(kNotes, key.get());
    std::vector<Json> events = desktop.log_of("event");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["queued"], true);
    desktop.verb({{"op", "hang"}, {"pid", kNotes}, {"seconds", 0}});
    EXPECT_EQ(field_value(kNotes), "milkz");  // delivered once it responds

    // Fetched before the relaunch on purpose, to hold an element of the process that is about to
    // go.
    Cf window = focused_window(kNotes);
    Json fresh = desktop.verb({{"op", "relaunch"}, {"pid", kNotes}});
    ASSERT_TRUE(fresh.contains("pid"));
    // The reply names the new process; every later query must use this pid, as elements of the old
    // one answer that they are invalid.
    pid_t again = fresh["pid"].get<pid_t>();
    EXPECT_NE(again, kNotes);
    AxResult<Cf> old_title = ax_copy_attribute(window.get(), "AXTitle");
    ASSERT_FALSE(old_title);
    EXPECT_EQ(old_title.error(), kAxErrorInvalidElement);
    EXPECT_EQ(copy_string_attr(focused_window(again).get(), "AXTitle"), "Shopping");
    EXPECT_EQ(field_value(again), "milk");  // the scene's state, not the old one's
    desktop.verb({{"op", "quit"}, {"pid", again}});
    // An element can be made for a pid that has quit; the failure only shows when an attribute is
    // asked for.
    Cf app = ax_application_element(again);
    AxResult<Cf> gone = ax_copy_attribute(app.get(), "AXWindows");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), kAxErrorInvalidElement);
    EXPECT_FALSE(RunningApplication::with_pid(again));
}

// Needs no desktop, hence the plain TEST. The first registration stays in force for the life of
// the process, so the second one must report an error and not replace the class.
TEST(SeamRuntime, RegisteringAClassNameTwiceFails) {
    ASSERT_TRUE(register_class("NivraTwiceRegistered", {}));
    common::Result<ObjcClass> again = register_class("NivraTwiceRegistered", {});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().render(), "a class named NivraTwiceRegistered already exists");
}

// The paths given by the platform must exist on disk under the desktop's root, so that callers can
// open or check them with ordinary file calls.
TEST_F(SeamTest, BundlesAndProcessPathsAreRealFolders) {
    std::optional<std::string> exe = process_executable_path(kNotes);
    ASSERT_TRUE(exe);
    EXPECT_EQ(*exe, desktop.root() + "/Applications/Notes.app/Contents/MacOS/Notes");
    EXPECT_EQ(::access(exe->c_str(), X_OK), 0);
    Cf bundle = bundle_open(desktop.root() + "/Applications/Notes.app");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(cf_string(bundle_identifier(bundle.get()).get()), "com.example.notes");
    EXPECT_EQ(cf_string(bundle_info_value(bundle.get(), "CFBundleName").get()), "Notes");
    // A key missing from the bundle's information gives an empty result, with no fallback to
    // CFBundleName.
    EXPECT_FALSE(bundle_info_value(bundle.get(), "CFBundleDisplayName"));
    EXPECT_FALSE(bundle_open(desktop.root() + "/Applications/Missing.app"));
    // An app that is installed but not running has its bundle too.
    Cf installer = bundle_open(desktop.root() + "/Applications/Installer.app/");
    EXPECT_EQ(cf_string(bundle_identifier(installer.get()).get()), "com.example.installer");
}

}  // namespace
