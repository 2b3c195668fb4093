#include "platform/linux/window_origin.h"

#include <X11/Xatom.h>

#include <chrono>
#include <map>
#include <mutex>

#include "platform/linux/x11_display.h"

namespace platform::linux_desktop {

namespace {

constexpr std::chrono::milliseconds kOriginLife{500};

using Origin = std::optional<std::array<std::int32_t, 2>>;

// The shadow's left and top widths of `window`; none where it draws no shadow.
std::array<std::int32_t, 2> shadow_of(Window window) {
    XLock lock;
    Display* display = x_display();
    if (!display) return {0, 0};
    const Atom extents = XInternAtom(display, "_GTK_FRAME_EXTENTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::array<std::int32_t, 2> shadow{0, 0};
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 4) {
        const auto* sides = reinterpret_cast<const long*>(data);  // left, right, top, bottom
        shadow = {static_cast<std::int32_t>(sides[0]), static_cast<std::int32_t>(sides[2])};
    }
    if (data) XFree(data);
    return shadow;
}

Origin read_origin(pid_t pid) {
    std::optional<XWindow> only;
    for (XWindow& window : x_windows()) {
        if (window.pid != pid || window.layer != 0) continue;
        if (only) return std::nullopt;
        only = std::move(window);
    }
    if (!only) return std::nullopt;
    const std::array<std::int32_t, 2> shadow = shadow_of(only->id);
    return std::array<std::int32_t, 2>{static_cast<std::int32_t>(only->bounds.x) + shadow[0],
                                       static_cast<std::int32_t>(only->bounds.y) + shadow[1]};
}

}  // namespace

Origin window_content_origin(pid_t pid) {
    using Clock = std::chrono::steady_clock;
    static std::mutex mutex;
    static auto* known = new std::map<pid_t, std::pair<Clock::time_point, Origin>>;
    const Clock::time_point now = Clock::now();
    {
        std::lock_guard lock(mutex);
        auto it = known->find(pid);
        if (it != known->end() && now - it->second.first < kOriginLife) return it->second.second;
    }
    Origin origin = read_origin(pid);
    std::lock_guard lock(mutex);
    (*known)[pid] = {now, origin};
    return origin;
}

}  // namespace platform::linux_desktop
