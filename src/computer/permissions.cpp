#include "computer/permissions.h"

#include <nlohmann/json.hpp>

#include "common/child_process.h"
#include "computer/ffi/accessibility.h"
#include "computer/ffi/quartz.h"
#include "computer/ffi/system_tools.h"

namespace computer {

namespace {

namespace ffi = computer::ffi;

constexpr const char* kSettingsAccessibility =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
constexpr const char* kSettingsScreenCapture =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

void open_settings_page(const char* url) {
    // The page opening is a courtesy to the person; the answer does not depend on it.
    (void)common::run_child(ffi::system_tool_path(ffi::SystemTool::open), {url});
}

const char* grant_text(bool granted) {
    return granted ? "granted" : "denied";
}

}  // namespace

common::Result<common::Json> permissions(const RequestContext& request) {
    bool accessibility = false;
    bool screen_recording = false;
    if (!arg_bool(request.args, "request").value_or(false)) {
        accessibility = ffi::ax_is_trusted(false);
        screen_recording = ffi::screen_capture_allowed();
    } else {
        accessibility = ffi::ax_is_trusted(true);
        screen_recording = ffi::screen_capture_allowed();
        // Screen Recording is asked for only once Accessibility is there: one prompt at a time.
        if (accessibility && !screen_recording) screen_recording = ffi::request_screen_capture();
        if (!accessibility) {
            open_settings_page(kSettingsAccessibility);
        } else if (!screen_recording) {
            open_settings_page(kSettingsScreenCapture);
        }
    }
    return common::Json{{"accessibility", grant_text(accessibility)},
                        {"screen_recording", grant_text(screen_recording)}};
}

}  // namespace computer
