/*
 * Answers from the system-wide focused application's process id, or from AppKit when that cannot
 * be read.
 */
#include "computer/mac/front_app.h"

#include "computer/ffi/accessibility.h"
#include "computer/ffi/appkit.h"

namespace computer::mac {

bool is_frontmost(pid_t pid) {
    ffi::Cf system = ffi::ax_system_wide_element();
    if (ffi::AxResult<ffi::Cf> front = ffi::ax_copy_attribute(system.get(), "AXFocusedApplication");
        front && *front) {
        if (ffi::AxResult<pid_t> front_pid = ffi::ax_element_pid(front->get())) {
            // A readable id settles it, even as false; AppKit is not asked then.
            return *front_pid == pid;
        }
    }
    std::optional<ffi::RunningApplication> app = ffi::RunningApplication::with_pid(pid);
    return app && app->is_active();
}

}  // namespace computer::mac
