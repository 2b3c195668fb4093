// The window hit test on the desktop's window list: this process's own panel, the Dock found
// through its bundle, and the other windows a scene can hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "computer/ffi/appkit.h"
#include "computer/ffi/quartz.h"
#include "computer/mac/hit_test.h"
#include "input_desktop.h"

namespace computer::mac {
namespace {

using input_testing::kBrowser;
using input_testing::kNotes;

// Folds the status into one string so that a table can hold either result: "pass", or the complete
// refusal text with its rounded coordinates.
std::string outcome(pid_t target, ffi::Point p) {
    common::Status status = hit_test(target, p);
    return status ? "pass" : status.error().render();
}

// GoogleTest builds a new fixture for each test, so a window that one test adds to the desktop
// does not show up in the next.
class HitTestOnDesktop : public ::testing::Test {
  protected:
    test_support::ServedDesktop desktop_{input_testing::kInputScene};
};

TEST_F(HitTestOnDesktop, EveryKindOfWindowOverThePoint) {
    struct Case {
        const char* what;
        pid_t target;
        ffi::Point at;
        std::string expected;
    };
    // Right and bottom edges lie outside a window: Notes ends at x = 700, so 699.5 hits it and 700
    // hits nothing. Over the Dock the decision falls to whatever lies below: Notes at (400, 850)
    // gives a pass, and at (1000, 850) there is nothing left. Refusals print whole coordinates, so
    // (1000.4, 499.5) reads (1000, 500).
    const std::vector<Case> cases = {
        {"the target's window", kNotes, {400, 700}, "pass"},
        {"a transparent window over it", kNotes, {200, 450}, "pass"},
        {"just inside the right edge", kNotes, {699.5, 500}, "pass"},
        {"on the right edge",
         kNotes,
         {700, 500},
         "not_target: no window is at (700, 500); nothing was done"},
        {"just inside the bottom edge", kBrowser, {1000, 699.5}, "pass"},
        {"on the bottom edge",
         kBrowser,
         {1000, 700},
         "not_target: no window is at (1000, 700); nothing was done"},
        {"the menu bar",
         kNotes,
         {50, 10},
         "not_target: another window (Window Server, pid 150, layer 24, \"Menubar\") is at (50, "
         "10); nothing was done"},
        {"the Dock named Dock over the target", kNotes, {400, 850}, "pass"},
        {"the Dock's unnamed window over the target", kNotes, {650, 800}, "pass"},
        {"the Dock over no window",
         kNotes,
         {1000, 850},
         "not_target: no window is at (1000, 850); nothing was done"},
        {"another app's layer-20 window",
         kNotes,
         {600, 340},
         "not_target: another window (Widgets, pid 503, layer 20, \"Weather\") is at (600, 340); "
         "nothing was done"},
        {"a window without a title",
         kNotes,
         {200, 650},
         "not_target: another window (Palette, pid 504, layer 3) is at (200, 650); nothing was "
         "done"},
        {"another app's ordinary window",
         kNotes,
         {1000.4, 499.5},
         "not_target: another window (Browser, pid 502, layer 0, \"Start\") is at (1000, 500); "
         "nothing was done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(c.target, c.at), c.expected);
    }
}

TEST_F(HitTestOnDesktop, WindowsWhoseOwnerTheListLeavesOut) {
    // Over the browser: Tools is listed with its pid but no owner name, Shade with neither.
    std::map<double, std::pair<bool, bool>> listed;  // number -> (owner pid, owner name)
    // The raw list is read first to establish that the scene really leaves these entries out.
    // Without that the outcomes below could come from ordinary, fully described windows.
    ffi::Cf list = ffi::copy_on_screen_windows();
    for (ffi::CfRef w : ffi::cf_array_items(list.get())) {
        auto number = ffi::cf_number_double(ffi::cf_dictionary_value(w, ffi::kWindowNumber));
        listed[number.value_or(0)] = {
            ffi::cf_dictionary_value(w, ffi::kWindowOwnerPid) != nullptr,
            ffi::cf_dictionary_value(w, ffi::kWindowOwnerName) != nullptr};
    }
    EXPECT_EQ(listed[61], std::make_pair(true, false));
    EXPECT_EQ(listed[71], std::make_pair(false, false));
    EXPECT_EQ(listed[21], std::make_pair(true, true));

    // A process id is enough for a window to block; the refusal then starts with the pid where the
    // owner's name would stand.
    EXPECT_EQ(outcome(kBrowser, {1120, 370}),
              "not_target: another window (pid 506, layer 0, \"Tools\") is at (1120, 370); "
              "nothing was done");
    // Shade is passed over: the browser's window below decides.
    EXPECT_EQ(outcome(kBrowser, {920, 370}), "pass");
    // Same point, other target: the browser now blocks. So the pass above was earned by the
    // browser's window and not by Shade ending the search.
    EXPECT_EQ(outcome(kNotes, {920, 370}),
              "not_target: another window (Browser, pid 502, layer 0, \"Start\") is at (920, "
              "370); nothing was done");
}

TEST_F(HitTestOnDesktop, ThisProcesssOwnPanelNeverBlocks) {
    // A panel over Notes and over nothing (AppKit coordinates: origin bottom left).
    ffi::PanelSettings settings;
    // AppKit gives the bottom edge measured upwards: 900 - 720 - 60 = 120. The top edge is then at
    // 120 + 60 = 180 from the bottom, which is 900 - 180 = 720 from the top of a screen 900 high.
    settings.content = {350, 900 - 720 - 60, 500, 60};  // screen (350, 720) to (850, 780)
    // Has to outlive the two hit tests at the end, so it stays a local of the whole test body.
    ffi::Panel panel(settings);
    panel.order_front_regardless();
    bool listed = false;
    ffi::Cf list = ffi::copy_on_screen_windows();
    for (ffi::CfRef w : ffi::cf_array_items(list.get())) {
        listed |=
            ffi::cf_number_double(ffi::cf_dictionary_value(w, ffi::kWindowOwnerPid)) == ::getpid();
    }
    // If the panel were missing from the list, both outcomes below would hold without the rule for
    // the process's own windows being exercised.
    ASSERT_TRUE(listed);
    // Both points are inside the panel. At x = 400 Notes lies beneath it and decides; x = 750 is
    // past the right edge of Notes at 700, so nothing remains.
    EXPECT_EQ(outcome(kNotes, {400, 750}), "pass");
    EXPECT_EQ(outcome(kNotes, {750, 750}),
              "not_target: no window is at (750, 750); nothing was done");
}

TEST_F(HitTestOnDesktop, AWindowThatCoversThePointLaterBlocksIt) {
    EXPECT_EQ(outcome(kNotes, {400, 700}), "pass");
    // The cover spans x 380 to 420 and y 680 to 720, around the point that has just passed. The
    // same call must now refuse, which requires the hit test to read the window list anew each
    // time.
    desktop_.verb({{"op", "cover"}, {"x", 380}, {"y", 680}, {"w", 40}, {"h", 40}});
    std::string covered = outcome(kNotes, {400, 700});
    // Just the start and the end are compared, leaving the owner's name and pid in between open.
    EXPECT_TRUE(covered.starts_with("not_target: another window (")) << covered;
    EXPECT_TRUE(covered.ends_with(", layer 0, \"Cover\") is at (400, 700); nothing was done"))
        << covered;
}

}  // namespace
}  // namespace computer::mac
