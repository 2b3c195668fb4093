/*
 * Sends the activation requests together and then polls, because their results are dropped and
 * only `is_frontmost` shows whether they worked. The shorter `activate_app` overload supplies the
 * real system and clock to the longer one, which holds the timing rules and reaches the desktop
 * only through the platform object. Since neither overload returns a value, a caller cannot tell a
 * timeout from an activation.
 */
#include "computer/mac/activate.h"

#include "common/child_process.h"
#include "computer/ffi/accessibility.h"
#include "computer/ffi/appkit.h"
#include "computer/ffi/system_tools.h"
#include "computer/mac/front_app.h"

namespace computer::mac {

bool SystemActivation::is_frontmost(pid_t pid) {
    return mac::is_frontmost(pid);
}

void SystemActivation::activate_with_appkit(pid_t pid) {
    if (auto app = ffi::RunningApplication::with_pid(pid))
        (void)app->activate(ffi::kActivateIgnoringOtherApps);
}

void SystemActivation::set_frontmost(pid_t pid) {
    ffi::Cf app = ffi::ax_application_element(pid);
    (void)ffi::ax_set_messaging_timeout(app.get(), ffi::kAxTimeoutSeconds);
    (void)ffi::ax_set_attribute(app.get(), "AXFrontmost", ffi::make_cf_bool(true).get());
}

void SystemActivation::raise_window(ffi::CfRef window, bool make_main) {
    (void)ffi::ax_perform_action(window, "AXRaise");
    if (make_main) (void)ffi::ax_set_attribute(window, "AXMain", ffi::make_cf_bool(true).get());
}

void SystemActivation::open_bundle(const std::string& bundle_id) {
    (void)common::run_child(ffi::system_tool_path(ffi::SystemTool::open), {"-b", bundle_id});
}

void activate_app(const AppInfo& app, ffi::CfRef window) {
    SystemActivation system;
    activate_app(app, window, system, common::real_clock());
}

void activate_app(const AppInfo& app, ffi::CfRef window, ActivationPlatform& platform,
                  common::Clock& clock) {
    if (platform.is_frontmost(app.pid)) {
        if (window) platform.raise_window(window, false);
        return;
    }
    platform.activate_with_appkit(app.pid);
    platform.set_frontmost(app.pid);
    if (window) platform.raise_window(window, true);

    // The deadline is counted from after the requests, so time they spend blocked does not use up
    // the 500 ms.
    const common::Clock::Monotonic deadline = clock.now() + kActivationDeadline;
    bool fallback_ran = false;
    for (;;) {
        const common::Clock::Monotonic now = clock.now();
        if (now >= deadline) return;
        if (platform.is_frontmost(app.pid)) {
            clock.sleep_for(kActivationSettle);
            return;
        }
        // Some applications come forward only when `open` asks them.
        if (!fallback_ran && deadline - now < kActivationFallbackBefore) {
            // With 25 ms polls and instant calls, this is first reached 225 ms in, when 275 ms
            // remain (at 200 ms, 300 still do). The flag keeps later rounds from running `open`
            // again.
            fallback_ran = true;
            platform.open_bundle(app.bundle_id);
        }
        // Neither this sleep nor the wait for `open` is cut to the time left, so the return can
        // come somewhat after the deadline.
        clock.sleep_for(kActivationPoll);
    }
}

}  // namespace computer::mac
