// The window hit test's rule on hand-made window lists: which windows are passed over,
// which one decides, and how the refusal names it.
#include "computer/mac/hit_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using computer::ffi::Point;
using computer::mac::ListedWindow;
using computer::mac::Rect;

// The three process ids have to differ, because each one selects another rule: the target's window
// passes, the process's own window is skipped, and the Dock's is skipped under conditions.
constexpr pid_t kTarget = 501;
constexpr pid_t kOwn = 77;
constexpr pid_t kDock = 300;

// Builds an opaque window with its fields filled in; tests then reset single fields to imitate
// entries the system lists incompletely. An empty owner leaves the owner name unset, whereas an
// empty title is kept as an empty string, since "no title" and "empty title" are separate cases.
// The pid and the layer are doubles so that fractions and huge values can be passed.
ListedWindow window(double pid, std::string owner, Rect bounds, double layer = 0,
                    std::optional<std::string> name = std::nullopt) {
    ListedWindow w;
    w.owner_pid = pid;
    if (!owner.empty()) w.owner_name = std::move(owner);
    w.alpha = 1.0;
    w.bounds = bounds;
    w.layer = layer;
    w.name = std::move(name);
    return w;
}

// Spans x from 100 to 700 and y from 100 to 500; the edge cases below are worked out from these
// numbers.
const ListedWindow kTargetWindow = window(kTarget, "Notes", {100, 100, 600, 400}, 0, "Shopping");

std::string outcome(const std::vector<ListedWindow>& windows, Point p) {
    // The Dock is recognised by process id alone, so giving a window the owner name "Dock" does
    // not make it the Dock's.
    auto is_dock = [](pid_t pid) { return pid == kDock; };
    common::Status status = computer::mac::hit_test_windows(windows, kTarget, kOwn, p, is_dock);
    return status ? "pass" : status.error().render();
}

TEST(HitTest, TheFirstWindowThatIsNotPassedOverDecides) {
    // Covers every point used with it, so a pass behind it shows that an alpha of 0 takes a window
    // out of the decision.
    ListedWindow transparent = window(600, "Ghost", {0, 0, 1000, 1000});
    transparent.alpha = 0.0;
    // The 0 is a placeholder that the next line removes: what counts is an absent pid, not a pid
    // of zero.
    ListedWindow no_owner = window(0, "Nobody", {0, 0, 1000, 1000});
    no_owner.owner_pid.reset();
    ListedWindow no_bounds = window(601, "Nowhere", {});
    no_bounds.bounds.reset();
    // Small and placed inside the target, so that (155, 155) lies in both windows and the refusal
    // shows which one decided.
    ListedWindow no_alpha = window(602, "Solid", {150, 150, 10, 10});
    no_alpha.alpha.reset();
    ListedWindow no_layer = window(603, "Flat", {160, 160, 10, 10});
    no_layer.layer.reset();
    // Found by its pid, whatever its layer: 25 is neither an ordinary window's layer nor the one
    // the Dock cases use.
    const ListedWindow own_panel = window(kOwn, "Helper", {0, 0, 1000, 1000}, 25);
    // Shares layer 20 with the Dock's windows but belongs to the target, so it must decide and not
    // be skipped for its layer.
    const ListedWindow target_on_dock_layer = window(kTarget, "Notes", {0, 0, 1000, 1000}, 20);

    struct Case {
        const char* what;
        std::vector<ListedWindow> windows;
        Point at;
        // Coordinates are rounded to whole numbers, halves to the even neighbour: (1.5, 2.5) is
        // printed as (2, 2) and (50.4, 10.5) as (50, 10).
        std::string expected;
    };
    // Lists run from front to back, and the first window that contains the point and is not
    // skipped settles the result. A Dock window is skipped when three things hold together: the
    // Dock's pid, layer 20, and a name that is either missing or "Dock". The blocking cases each
    // break one of them: the name "Stack", layer 25, or pid 607.
    const std::vector<Case> cases = {
        {"the target's own window", {kTargetWindow}, {400, 300}, "pass"},
        {"own panel, transparent window, no owner pid, no bounds",
         {own_panel, transparent, no_owner, no_bounds, kTargetWindow},
         {400, 300},
         "pass"},
        {"left and top edges are inside", {kTargetWindow}, {100, 100}, "pass"},
        {"right edge is outside",
         {kTargetWindow},
         {700, 300},
         "not_target: no window is at (700, 300); nothing was done"},
        {"bottom edge is outside",
         {kTargetWindow},
         {400, 500},
         "not_target: no window is at (400, 500); nothing was done"},
        {"just inside the right edge", {kTargetWindow}, {699.9, 300}, "pass"},
        {"no window at all",
         {},
         {1.5, 2.5},
         "not_target: no window is at (2, 2); nothing was done"},
        {"a window without alpha is opaque",
         {no_alpha, kTargetWindow},
         {155, 155},
         "not_target: another window (Solid, pid 602, layer 0) is at (155, 155); nothing was "
         "done"},
        {"a missing layer counts as 0",
         {no_layer, kTargetWindow},
         {165, 165},
         "not_target: another window (Flat, pid 603, layer 0) is at (165, 165); nothing was done"},
        {"menu bar of another process",
         {window(150, "Window Server", {0, 0, 1440, 25}, 24, "Menubar"), kTargetWindow},
         {50.4, 10.5},
         "not_target: another window (Window Server, pid 150, layer 24, \"Menubar\") is at (50, "
         "10); nothing was done"},
        {"owner without a name",
         {window(604, "", {100, 100, 50, 50}, 0, "Tools"), kTargetWindow},
         {120, 120},
         "not_target: another window (pid 604, layer 0, \"Tools\") is at (120, 120); nothing was "
         "done"},
        {"window without a title",
         {window(605, "Palette", {100, 100, 50, 50}, 3), kTargetWindow},
         {120, 120},
         "not_target: another window (Palette, pid 605, layer 3) is at (120, 120); nothing was "
         "done"},
        {"an empty title is no title",
         {window(605, "Palette", {100, 100, 50, 50}, 3, ""), kTargetWindow},
         {120, 120},
         "not_target: another window (Palette, pid 605, layer 3) is at (120, 120); nothing was "
         "done"},
        {"quotes and backslashes in the title are escaped",
         {window(606, "Editor", {100, 100, 50, 50}, 0, "say \"hi\" \\ bye"), kTargetWindow},
         {120, 120},
         "not_target: another window (Editor, pid 606, layer 0, \"say \\\"hi\\\" \\\\ bye\") is "
         "at (120, 120); nothing was done"},
        {"the Dock's strip named Dock",
         {window(kDock, "Dock", {0, 450, 1440, 70}, 20, "Dock"), kTargetWindow},
         {400, 460},
         "pass"},
        {"the Dock's unnamed window",
         {window(kDock, "Dock", {0, 450, 1440, 70}, 20), kTargetWindow},
         {400, 460},
         "pass"},
        {"the Dock over no window",
         {window(kDock, "Dock", {0, 450, 1440, 70}, 20, "Dock")},
         {1000, 460},
         "not_target: no window is at (1000, 460); nothing was done"},
        {"a Dock window with another name blocks",
         {window(kDock, "Dock", {0, 450, 1440, 70}, 20, "Stack"), kTargetWindow},
         {400, 460},
         "not_target: another window (Dock, pid 300, layer 20, \"Stack\") is at (400, 460); "
         "nothing was done"},
        {"the Dock on another layer blocks",
         {window(kDock, "Dock", {0, 450, 1440, 70}, 25, "Dock"), kTargetWindow},
         {400, 460},
         "not_target: another window (Dock, pid 300, layer 25, \"Dock\") is at (400, 460); "
         "nothing was done"},
        {"another app's layer-20 window blocks",
         {window(607, "Widgets", {100, 100, 50, 50}, 20, "Dock"), kTargetWindow},
         {120, 120},
         "not_target: another window (Widgets, pid 607, layer 20, \"Dock\") is at (120, 120); "
         "nothing was done"},
        {"the target's own layer-20 window decides", {target_on_dock_layer}, {5, 5}, "pass"},
        {"a window behind the target does not matter",
         {kTargetWindow, window(608, "Behind", {0, 0, 1000, 1000})},
         {400, 300},
         "pass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(c.windows, c.at), c.expected);
    }
}

// Converting a double that is out of range to an integer type is undefined in C++, so values have
// to be clamped before the conversion.
TEST(HitTest, OwnerPidsAndLayersSaturateToWholeNumbers) {
    // 1e12 exceeds a 32-bit pid and becomes 2147483647; 1e30 exceeds a 64-bit layer and becomes
    // 9223372036854775807.
    ListedWindow huge = window(1e12, "Huge", {0, 0, 10, 10}, 1e30);
    EXPECT_EQ(outcome({huge}, {1, 1}),
              "not_target: another window (Huge, pid 2147483647, layer 9223372036854775807) is at "
              "(1, 1); nothing was done");
    // The fraction is cut off, not rounded: rounding 501.75 would give 502 and turn the target's
    // own window into a stranger's.
    ListedWindow fraction = window(kTarget + 0.75, "Notes", {0, 0, 10, 10}, 2.9);
    EXPECT_EQ(outcome({fraction}, {1, 1}), "pass");  // pid 501.75 is process 501
}

}  // namespace
