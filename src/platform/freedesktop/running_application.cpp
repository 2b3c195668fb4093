// Running applications on the Linux desktops: a process with a /proc entry, activated through
// its front application window, active while one of its windows has the focus.
#include <filesystem>
#include <string>

#include "computer/ffi/appkit.h"
#include "platform/freedesktop/window_system.h"

namespace computer::ffi {

std::optional<RunningApplication> RunningApplication::with_pid(pid_t pid) {
    std::error_code ec;
    if (pid <= 0 || !std::filesystem::exists("/proc/" + std::to_string(pid), ec))
        return std::nullopt;
    return RunningApplication(pid);
}

bool RunningApplication::activate(std::uint32_t) const {
    using namespace platform::linux_desktop;
    for (const DesktopWindow& window : desktop_windows()) {
        if (window.pid == pid_ && window.layer == 0) return activate_desktop_window(window.id);
    }
    return false;
}

bool RunningApplication::is_active() const {
    return platform::linux_desktop::focused_window_pid() == pid_;
}

}  // namespace computer::ffi
