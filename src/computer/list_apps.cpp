#include "computer/list_apps.h"

#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "computer/ffi/accessibility.h"
#include "computer/ffi/wording.h"
#include "computer/mac/apps.h"
#include "computer/mac/apps_running.h"
#include "computer/mac/apps_windows.h"

namespace computer {

namespace {

namespace ffi = computer::ffi;
using mac::AppInfo;
using mac::CountedWindow;

common::Json window_entry(std::uint32_t id, std::string title, bool focused) {
    return common::Json{{"focused", focused}, {"id", id}, {"title", std::move(title)}};
}

// The window id of a window element, when the platform gives a usable one.
std::optional<std::uint32_t> window_id(ffi::CfRef window) {
    auto id = ffi::ax_window_id(window);
    if (!id || *id == 0) return std::nullopt;
    return *id;
}

std::optional<std::uint32_t> focused_window_id(ffi::CfRef app) {
    auto focused = ffi::ax_copy_attribute(app, "AXFocusedWindow");
    if (!focused || !*focused) return std::nullopt;
    return window_id(focused->get());
}

// The application's windows as its accessibility tree lists them, kept only when they are
// among the counted on-screen windows (minimised and hidden windows drop out this way).
common::Json accessibility_windows(ffi::CfRef app, const std::vector<CountedWindow>& counted) {
    common::Json windows = common::Json::array();
    std::optional<std::uint32_t> focused = focused_window_id(app);
    auto listed = ffi::ax_copy_attribute(app, "AXWindows");
    if (!listed) return windows;
    for (ffi::CfRef window : ffi::cf_array_items(listed->get())) {
        if (window == nullptr) continue;
        std::optional<std::uint32_t> id = window_id(window);
        if (!id) continue;
        bool on_screen = std::any_of(counted.begin(), counted.end(),
                                     [&](const CountedWindow& c) { return c.number == *id; });
        if (!on_screen) continue;
        windows.push_back(window_entry(*id, ffi::copy_string_attr(window, "AXTitle").value_or(""),
                                       focused == id));
    }
    return windows;
}

// When accessibility gives nothing (a busy application), the window server's own list.
common::Json counted_windows_of(std::int32_t pid, const std::vector<CountedWindow>& counted) {
    common::Json windows = common::Json::array();
    for (const CountedWindow& window : counted) {
        if (window.owner_pid == pid) windows.push_back(window_entry(window.number, "", false));
    }
    return windows;
}

common::Json app_entry(const AppInfo& app, const std::vector<CountedWindow>& counted) {
    ffi::Cf element = ffi::ax_application_element(app.pid);
    ffi::ax_set_messaging_timeout(element.get(), ffi::kAxListingTimeoutSeconds);
    common::Json windows = accessibility_windows(element.get(), counted);
    if (windows.empty()) windows = counted_windows_of(app.pid, counted);
    return common::Json{
        {"bundle_id", app.bundle_id}, {"name", app.name}, {"pid", app.pid}, {"windows", windows}};
}

}  // namespace

common::Result<common::Json> list_apps(const RequestContext& request) {
    (void)request;
    if (!ffi::ax_is_trusted(false))
        return common::fail(std::string(ffi::accessibility_missing_text()));
    // One window list serves both the application order and the windows' visibility.
    const std::vector<CountedWindow> counted = mac::counted_windows();
    common::Json apps = common::Json::array();
    for (const AppInfo& app : mac::running_apps_among(counted, ::getpid())) {
        apps.push_back(app_entry(app, counted));
    }
    return common::Json{{"apps", std::move(apps)}};
}

}  // namespace computer
