// The window hit test: before a foreground click, scroll or drag, the topmost window under
// the point must belong to the target application, or the action is refused with a
// `not_target:` message naming the window in the way.
//
// Windows are taken front to back from the on-screen list. Passed over: entries without an
// owner process id, this process's own windows (the overlay never blocks), invisible
// windows (alpha <= 0), windows without readable bounds, and windows the point is not in
// (bounds are half-open: the right and bottom edges are outside). The first remaining
// window decides, except that the Dock's own layer-20 window (named "Dock" or unnamed) lets
// the walk go on. `hit_test_windows` is the rule on a given list, apart from the window
// server. Safe on any thread.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "computer/ffi/cf.h"
#include "computer/ffi/geometry.h"
#include "computer/mac/rect.h"

namespace computer::mac {

// One window-list entry as the hit test reads it; each fact absent when missing or of the
// wrong type.
struct ListedWindow {
    std::optional<double> owner_pid;
    std::optional<std::string> owner_name;
    std::optional<double> alpha;
    std::optional<Rect> bounds;
    std::optional<double> layer;
    std::optional<std::string> name;
};

ListedWindow read_listed_window(ffi::CfRef window);

// Whether process `pid` is the Dock (its application's bundle identifier).
using IsDock = std::function<bool(pid_t pid)>;

common::Status hit_test_windows(const std::vector<ListedWindow>& windows, pid_t target,
                                pid_t own_pid, ffi::Point point, const IsDock& is_dock);

// The rule on the window server's list, this process and the real bundles.
common::Status hit_test(pid_t target, ffi::Point point);

}  // namespace computer::mac
