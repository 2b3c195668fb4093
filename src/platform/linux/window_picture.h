// A window's picture as its own content: what the application drew in it, whatever lies over
// it on the screen, with the application's own popups (menus, tooltips) where they overlap it.
//
// The helper asks the X server, through the Composite extension, to keep every top-level
// window's content in a pixmap of its own (`redirect_windows_offscreen`, held while the
// helper's connection lives); the picture is read from that pixmap, so covered windows give
// their content and the helper's overlay panels, other windows above, are never in it. The
// application's override-redirect windows (those of the same process) stacked above it are
// painted over it where they overlap it, lowest first; other applications' windows stay out.
// Without Composite (or for a window no one redirected) the picture is the window's visible
// part as X reads it, taken while the panels of the process `panels_owner` that overlap it are
// unmapped, with the popups painted in the same way. Private to platform/linux; callers may
// hold `XLock`.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::linux_desktop {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows top to bottom, three bytes a pixel
};

// Redirects the root's children (present and future) to pixmaps of their own, with the server
// still drawing the screen from them itself; false when the display has no Composite 0.2.
bool redirect_windows_offscreen();

// The picture of viewable `window`; absent when it cannot be read.
std::optional<RgbPicture> window_picture(Window window, pid_t panels_owner);

}  // namespace platform::linux_desktop
