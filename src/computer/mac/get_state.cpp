/*
 * Turns one window of an application into a stored state and the JSON that describes it. get_state
 * picks the window, walks its tree and optionally adds a screenshot, while the small helpers read
 * single attributes and build JSON members. A count of accessibility timeouts, taken before the
 * window is chosen, is compared after the choice and again after the walk, so a partial reading is
 * not stored. The tree text goes into the reply; the elements and the window reference move into
 * the store under the same state id.
 */
#include "computer/mac/get_state.h"

#include <string>
#include <utility>
#include <vector>

#include "common/json.h"
#include "computer/ffi/accessibility.h"
#include "computer/ffi/wording.h"
#include "computer/mac/walk_attributes.h"

namespace computer::mac {

namespace {

// Any failed read becomes an empty reference, so callers only test for absence; get_state learns
// of timeouts from the thread's counter instead.
ffi::Cf copy_element_attribute(ffi::CfRef element, std::string_view name) {
    auto value = ffi::ax_copy_attribute(element, name);
    return value ? std::move(*value) : ffi::Cf();
}

std::vector<ffi::Cf> window_list(ffi::CfRef app) {
    std::vector<ffi::Cf> windows;
    ffi::Cf list = copy_element_attribute(app, "AXWindows");
    for (ffi::CfRef window : ffi::cf_array_items(list.get())) {
        // The items are borrowed from `list`, which is released on return, so each window needs
        // its own reference.
        if (window != nullptr) windows.push_back(ffi::Cf::retain(window));
    }
    return windows;
}

std::optional<std::uint32_t> window_id(ffi::CfRef window) {
    auto id = ffi::ax_window_id(window);
    if (!id || *id == 0) return std::nullopt;
    return *id;
}

common::Result<ffi::Cf> choose_window(ffi::CfRef app, const AppInfo& info,
                                      std::optional<std::uint32_t> wanted) {
    std::vector<ffi::Cf> windows = window_list(app);
    if (wanted) {
        for (ffi::Cf& window : windows) {
            // A window without an id gives an empty optional, which cannot equal `wanted` because
            // that holds a value here.
            if (window_id(window.get()) == wanted) return std::move(window);
        }
        return common::fail("window " + std::to_string(*wanted) +
                            " not found; see computer_list_apps");
    }
    if (ffi::Cf focused = copy_element_attribute(app, "AXFocusedWindow")) return focused;
    if (ffi::Cf main = copy_element_attribute(app, "AXMainWindow")) return main;
    if (!windows.empty()) return std::move(windows.front());
    return common::fail(ffi::no_window_text(info.name, info.pid));
}

common::Json app_member(const AppInfo& app) {
    common::Json member = common::Json::object();
    member["bundle_id"] = app.bundle_id;
    member["name"] = app.name;
    member["pid"] = app.pid;
    return member;
}

common::Json window_member(ffi::CfRef window, std::optional<std::uint32_t> id) {
    common::Json member = common::Json::object();
    member["id"] = id ? common::Json(*id) : common::Json(nullptr);
    member["title"] = ffi::copy_string_attr(window, "AXTitle").value_or("");
    return member;
}

}  // namespace

common::Result<common::Json> get_state(StateStore& store, const TargetContext& context,
                                       const GetStateRequest& request, const CaptureSetup& setup) {
    if (!ffi::ax_is_trusted(false)) {
        return common::fail(std::string(ffi::accessibility_missing_text()));
    }
    ffi::Cf app = ffi::ax_application_element(context.app.pid);
    // Set before the first attribute call on the application, so that none of them waits longer
    // than this.
    ffi::ax_set_messaging_timeout(app.get(), ffi::kAxTimeoutSeconds);
    // Asks applications built on toolkits that expose their tree only on demand to do so.
    (void)ffi::ax_set_attribute(app.get(), "AXManualAccessibility", ffi::make_cf_bool(true).get());

    const std::uint64_t timeouts = ffi::ax_timeouts_on_this_thread();
    auto timed_out = [&] { return ffi::ax_timeouts_on_this_thread() != timeouts; };
    common::Result<ffi::Cf> chosen = choose_window(app.get(), context.app, request.window);
    // Must come before the TRY: the helpers turn a timeout into an absent window, which would
    // otherwise be reported as a window not found.
    if (timed_out()) return common::fail(ffi::ax_error_message(ffi::kAxErrorCannotComplete));
    ffi::Cf window = TRY(std::move(chosen));
    const std::optional<Rect> window_frame = ffi::element_frame(window.get());

    AccessibilityAttributeSource accessibility;
    WalkContext walk;
    walk.source = setup.attributes != nullptr ? setup.attributes : &accessibility;
    walk.focused = copy_element_attribute(app.get(), "AXFocusedUIElement");
    walk.window_frame = window_frame;
    walk.names = make_walk_attribute_names();
    walk.max_elements = clamp_max_elements(request.max_elements);
    walk_tree(walk, window, 0, 0);
    // Read before the second timeout check, so a timeout on the id also fails the capture.
    const std::optional<std::uint32_t> id = window_id(window.get());
    // A walk that met a timeout read only part of the window: that is no answer.
    if (timed_out()) return common::fail(ffi::ax_error_message(ffi::kAxErrorCannotComplete));

    State state;
    // No error return follows this point, so an id is drawn only for a capture that gets stored.
    state.state_id = next_state_id(store);

    common::Json result = common::Json::object();
    result["state_id"] = state.state_id;
    result["app"] = app_member(context.app);
    result["window"] = window_member(window.get(), id);
    result["tree"] = std::move(walk.text);
    result["truncated"] = walk.truncated;
    // Counted before the elements are moved into `state` below.
    result["elements"] = walk.elems.size();

    if (request.screenshot) {
        const ScreenshotOutcome shot = screenshot_step(result, window_frame, id, setup.screenshot);
        state.has_screenshot = shot.taken;
        state.scale = shot.scale;
    }

    state.window = std::move(window);
    state.frame = window_frame;
    state.elems = std::move(walk.elems);
    state.pid = context.app.pid;
    store_state(store, context, std::move(state));
    return result;
}

}  // namespace computer::mac
