#include "platform/linux/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

namespace platform::linux_desktop {

namespace {

std::recursive_mutex& display_mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// X reports a vanished window as an error; the helper reads windows that may vanish at any
// time, so errors are ignored rather than ending the process.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

Display* open_display() {
    if (is_wayland_session()) return nullptr;
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (display) XSetErrorHandler(ignore_x_error);
    return display;
}

Atom atom(const char* name) {
    return XInternAtom(x_display(), name, False);
}

// A property of 32-bit items (X hands them over as longs).
std::vector<unsigned long> long_property(Window window, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(x_display(), window, atom(name), 0, 1 << 16, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        auto* items = reinterpret_cast<unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

std::string text_property(Window window) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(x_display(), window, atom("_NET_WM_NAME"), 0, 1 << 16, False,
                           atom("UTF8_STRING"), &actual, &format, &count, &after,
                           &data) == Success &&
        data && format == 8) {
        out.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    if (!out.empty()) return out;
    char* name = nullptr;
    if (XFetchName(x_display(), window, &name) && name) {
        out = name;
        XFree(name);
    }
    return out;
}

int layer_of(Window window, const XWindowAttributes& attributes) {
    // Menus, tooltips and this helper's own overlay are above every application window.
    if (attributes.override_redirect) return 25;
    std::vector<unsigned long> types = long_property(window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    for (unsigned long type : types) {
        if (type == atom("_NET_WM_WINDOW_TYPE_DOCK")) return 20;
        if (type == atom("_NET_WM_WINDOW_TYPE_DESKTOP")) return -2147483623;
    }
    return 0;
}

std::optional<XWindow> describe(Window window) {
    std::optional<XViewable> viewable = x_viewable(window);
    if (!viewable) return std::nullopt;
    const XWindowAttributes& attributes = viewable->attributes;
    const int x = viewable->x, y = viewable->y;
    XWindow out;
    out.id = window;
    out.pid = x_window_pid(window);
    out.name = text_property(window);
    out.bounds = {double(x), double(y), double(attributes.width), double(attributes.height)};
    out.layer = layer_of(window, attributes);
    std::vector<unsigned long> opacity =
        long_property(window, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL);
    if (!opacity.empty()) out.alpha = double(opacity[0] & 0xFFFFFFFFul) / 4294967295.0;
    return out;
}

// Bottom to top.
std::vector<Window> stacking_order() {
    Window root = DefaultRootWindow(x_display());
    std::vector<unsigned long> managed =
        long_property(root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    std::vector<Window> out;
    Window parent = 0, unused = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x_display(), root, &unused, &parent, &children, &count) && children) {
        // Windows that are not managed (override-redirect ones, or all of them without a window
        // manager) stand in X's own order; managed ones in the window manager's.
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            bool unmanaged =
                managed.empty() || (XGetWindowAttributes(x_display(), children[i], &attributes) &&
                                    attributes.override_redirect);
            if (unmanaged) out.push_back(children[i]);
        }
        XFree(children);
    }
    std::vector<Window> all(managed.begin(), managed.end());
    all.insert(all.end(), out.begin(), out.end());
    return all;
}

}  // namespace

Display* x_display() {
    static Display* display = open_display();
    return display;
}

XLock::XLock() : lock_(display_mutex()) {}
XLock::~XLock() = default;

std::optional<XViewable> x_viewable(Window window) {
    XLock lock;
    XViewable out{};
    if (!x_display() || !XGetWindowAttributes(x_display(), window, &out.attributes))
        return std::nullopt;
    if (out.attributes.map_state != IsViewable) return std::nullopt;
    Window child = 0;
    XTranslateCoordinates(x_display(), window, DefaultRootWindow(x_display()), 0, 0, &out.x, &out.y,
                          &child);
    return out;
}

std::vector<XWindow> x_windows() {
    XLock lock;
    std::vector<XWindow> out;
    if (!x_display()) return out;
    std::vector<Window> order = stacking_order();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (auto window = describe(*it)) out.push_back(std::move(*window));
    }
    return out;
}

Window x_active_window() {
    XLock lock;
    if (!x_display()) return 0;
    std::vector<unsigned long> active =
        long_property(DefaultRootWindow(x_display()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!active.empty() && active[0] != 0) return active[0];
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x_display(), &focus, &revert);
    if (focus == PointerRoot || focus == None) return 0;
    // The focus may sit on a child of the top-level window; the top-level one has the pid.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    while (x_window_pid(focus) == 0 &&
           XQueryTree(x_display(), focus, &root, &parent, &children, &count)) {
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        focus = parent;
    }
    return focus;
}

pid_t x_window_pid(Window window) {
    XLock lock;
    if (!x_display() || window == 0) return 0;
    std::vector<unsigned long> pid = long_property(window, "_NET_WM_PID", XA_CARDINAL);
    return pid.empty() ? 0 : static_cast<pid_t>(pid[0]);
}

bool x_activate_window(Window window) {
    XLock lock;
    Display* display = x_display();
    if (!display || window == 0) return false;
    Window root = DefaultRootWindow(display);
    if (!long_property(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager: the request is the person's own
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    XSync(display, False);
    return true;
}

std::optional<computer::ffi::Size> x_screen_size() {
    XLock lock;
    Display* display = x_display();
    if (!display) return std::nullopt;
    Screen* screen = DefaultScreenOfDisplay(display);
    return computer::ffi::Size{double(WidthOfScreen(screen)), double(HeightOfScreen(screen))};
}

bool is_wayland_session() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    if (type && std::strcmp(type, "wayland") == 0) return true;
    // A Wayland display without an X one (no XWayland to reach) is a Wayland session too.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    return wayland && *wayland && !(x11 && *x11);
}

}  // namespace platform::linux_desktop
