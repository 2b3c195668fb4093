/*
 * Decides whether a point belongs to the target application by going through the on-screen windows
 * in list order. hit_test reads each entry into a ListedWindow and passes the list to
 * hit_test_windows, which skips what passed_over and the Dock rule let through; the next window
 * then decides between success and a refusal. The Dock lookup comes in as a function, so the rule
 * itself makes no platform call.
 */
#include "computer/mac/hit_test.h"

#include <unistd.h>

#include <fmt/format.h>
#include <cmath>

#include "common/debug_text.h"
#include "computer/ffi/quartz.h"
#include "computer/mac/apps.h"
#include "computer/mac/apps_windows.h"
#include "computer/mac/state_point_text.h"

namespace computer::mac {

namespace {

constexpr double kDockLayer = 20;
constexpr std::string_view kDockBundleId = "com.apple.dock";

bool contains(const Rect& r, ffi::Point p) {
    // With x 0 and width 100, a point at 99.9 is inside and one at 100 is not, so windows that
    // share an edge do not both claim it.
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

bool passed_over(const ListedWindow& w, pid_t own_pid, ffi::Point p) {
    // Entries without an owner have to be dropped here, because hit_test_windows dereferences
    // owner_pid without checking it.
    if (!w.owner_pid || pid_from(*w.owner_pid) == own_pid) return true;
    // A missing alpha counts as visible, so such a window can still block.
    if (w.alpha && *w.alpha <= 0) return true;
    return !w.bounds || !contains(*w.bounds, p);
}

std::string at_text(ffi::Point p) {
    return fmt::format("({}, {})", rounded_coordinate_text(p.x), rounded_coordinate_text(p.y));
}

// A layer as a whole number, saturating like a process id.
std::string layer_text(double layer) {
    // NaN and values beyond 64 bits are handled before the cast, which is undefined for them; in
    // range the fraction is cut, so 20.7 gives "20".
    if (std::isnan(layer)) return "0";
    if (layer <= -9.2233720368547758e18) return "-9223372036854775808";
    if (layer >= 9.2233720368547758e18) return "9223372036854775807";
    return std::to_string(static_cast<long long>(layer));
}

std::string blocked_message(const ListedWindow& w, pid_t owner, double layer, ffi::Point p) {
    std::string who = "pid " + std::to_string(owner);
    if (w.owner_name && !w.owner_name->empty()) who = *w.owner_name + ", " + who;
    std::string name = w.name.value_or("");
    std::string name_part = name.empty() ? "" : ", " + common::debug_quoted(name);
    return "not_target: another window (" + who + ", layer " + layer_text(layer) + name_part +
           ") is at " + at_text(p) + "; nothing was done";
}

}  // namespace

ListedWindow read_listed_window(ffi::CfRef window) {
    ListedWindow w;
    w.owner_pid = ffi::cf_number_double(ffi::cf_dictionary_value(window, ffi::kWindowOwnerPid));
    w.owner_name = ffi::cf_string(ffi::cf_dictionary_value(window, ffi::kWindowOwnerName));
    w.alpha = ffi::cf_number_double(ffi::cf_dictionary_value(window, ffi::kWindowAlpha));
    w.bounds = ffi::rect_from_bounds(ffi::cf_dictionary_value(window, ffi::kWindowBounds));
    w.layer = ffi::cf_number_double(ffi::cf_dictionary_value(window, ffi::kWindowLayer));
    w.name = ffi::cf_string(ffi::cf_dictionary_value(window, ffi::kWindowName));
    return w;
}

common::Status hit_test_windows(const std::vector<ListedWindow>& windows, pid_t target,
                                pid_t own_pid, ffi::Point point, const IsDock& is_dock) {
    for (const ListedWindow& w : windows) {
        if (passed_over(w, own_pid, point)) continue;
        const pid_t owner = pid_from(*w.owner_pid);
        const double layer = w.layer.value_or(0);
        const std::string name = w.name.value_or("");
        // The application lookup runs last, only for windows that pass the cheaper tests. When the
        // Dock is itself the target this exception does not apply, and its window is accepted
        // below.
        if (owner != target && layer == kDockLayer && (name == "Dock" || name.empty()) &&
            is_dock(owner)) {
            continue;  // the Dock's own strip lies over the bottom of every window
        }
        if (owner == target) return {};
        return common::fail(blocked_message(w, owner, layer, point));
    }
    // An empty list ends here too, so the action is refused when no window could be read.
    return common::fail("not_target: no window is at " + at_text(point) + "; nothing was done");
}

common::Status hit_test(pid_t target, ffi::Point point) {
    std::vector<ListedWindow> windows;
    ffi::Cf list = ffi::copy_on_screen_windows();
    for (ffi::CfRef window : ffi::cf_array_items(list.get())) {
        windows.push_back(read_listed_window(window));
    }
    IsDock is_dock = [](pid_t pid) {
        std::optional<ProcessApp> app = app_for_pid(pid);
        return app && eq_ignore_ascii_case(app->bundle_id, kDockBundleId);
    };
    return hit_test_windows(windows, target, ::getpid(), point, is_dock);
}

}  // namespace computer::mac
