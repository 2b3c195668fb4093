// The application object on a Wayland desktop (the main queue and its event loop are
// platform/portable/main_queue.cpp). Screens are the compositor's outputs and running
// applications' windows are sway's.
#include "computer/ffi/appkit.h"

#include <cstdio>
#include <filesystem>

#include "platform/freedesktop/window_system.h"
#include "platform/wayland/idle_watch.h"
#include "platform/wayland/session.h"
#include "platform/wayland/window_list.h"

namespace computer::ffi {

void make_accessory_application() {
    // A person starting the helper in a session it cannot serve is told so at once.
    if (auto why = platform::wayland::unsupported_session()) {
        std::fprintf(stderr, "%s\n", why->c_str());
        return;
    }
    platform::wayland::start_idle_watch();
}

std::vector<Screen> screens() {
    const std::vector<platform::wayland::SwayOutput> outputs = platform::wayland::current_outputs();
    if (outputs.empty()) return {};
    // AppKit's origin is the bottom left of the primary screen; each output's rectangle is
    // flipped against the first one's height.
    const double primary_height = outputs.front().rect.height;
    std::vector<Screen> out;
    for (const platform::wayland::SwayOutput& o : outputs) {
        Rect frame{o.rect.x, primary_height - o.rect.y - o.rect.height, o.rect.width,
                   o.rect.height};
        out.push_back(Screen{frame, frame, o.scale});
    }
    return out;
}

std::optional<RunningApplication> RunningApplication::with_pid(pid_t pid) {
    std::error_code ec;
    if (pid <= 0 || !std::filesystem::exists("/proc/" + std::to_string(pid), ec))
        return std::nullopt;
    return RunningApplication(pid);
}

bool RunningApplication::activate(std::uint32_t) const {
    using namespace platform::linux_desktop;
    for (const DesktopWindow& window : desktop_windows()) {
        if (window.pid == pid_) return activate_desktop_window(window.id);
    }
    return false;
}

bool RunningApplication::is_active() const {
    return platform::linux_desktop::focused_window_pid() == pid_;
}

}  // namespace computer::ffi
