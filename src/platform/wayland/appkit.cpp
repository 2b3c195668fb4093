// The application object on a Wayland desktop (the main queue and its event loop are
// platform/portable/main_queue.cpp; running applications are
// platform/freedesktop/running_application.cpp). Screens are the compositor's outputs.
#include "computer/ffi/appkit.h"

#include <cstdio>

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

}  // namespace computer::ffi
