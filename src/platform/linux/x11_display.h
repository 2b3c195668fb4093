// The X display: one shared connection, and what the helper reads of it (the windows front to
// back, the active window, the pointer and the screen) and asks of it (activating a window).
//
// The connection is opened on first use from DISPLAY and kept for the process's life; every
// use holds `XLock`, so any thread may call. With a window manager the stacking order is its
// _NET_CLIENT_LIST_STACKING and windows are its client windows; without one it is the X
// server's own order of the root's children. Private to platform/linux.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "computer/ffi/geometry.h"

namespace platform::linux_desktop {

// The display; null when it cannot be opened. Use it under `XLock`.
Display* x_display();

// Holds the display for one use.
class XLock {
  public:
    XLock();
    ~XLock();
    XLock(const XLock&) = delete;
    XLock& operator=(const XLock&) = delete;

  private:
    std::unique_lock<std::recursive_mutex> lock_;
};

struct XWindow {
    Window id = 0;
    pid_t pid = 0;
    std::string name;
    computer::ffi::Rect bounds;  // on screen, without the window manager's frame
    int layer = 0;               // 0 for application windows, as a Mac's window list says
    double alpha = 1;
};

// A viewable window's attributes and where its top-left corner is on the root; absent when
// `window` is not viewable (or gone).
struct XViewable {
    XWindowAttributes attributes;
    int x = 0, y = 0;
};
std::optional<XViewable> x_viewable(Window window);

// The viewable windows front to back.
std::vector<XWindow> x_windows();

// The window that has the focus, as the window manager says (else X's input focus), and its
// process; 0 when there is none.
Window x_active_window();
pid_t x_window_pid(Window window);

// Asks the window manager to activate `window` (raising it and giving it the focus); without
// one, raises it and gives it the input focus itself.
bool x_activate_window(Window window);

// The size of the screen in pixels; absent without a display.
std::optional<computer::ffi::Size> x_screen_size();

// The name of this process's overlay panels' windows.
inline constexpr const char* kPanelWindowName = "nivra overlay";

// Whether this session is a Wayland one (the helper needs X11).
bool is_wayland_session();
inline constexpr const char* kWaylandMessage =
    "this desktop is a Wayland session; run the helper in an X11 session";

}  // namespace platform::linux_desktop
