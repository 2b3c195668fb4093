// What the overlay does on the screen, as seen from the main thread: the status panel and
// the target highlight. `PanelScreen` does it with the platform's panels; tests put a
// recorder in its place. Every method is called on the main thread only.
#pragma once

#include <string>

#include "computer/ffi/geometry.h"

namespace computer::ui {

class OverlayScreen {
  public:
    virtual ~OverlayScreen() = default;
    // Shows the status panel with `text`, or updates it when it is up.
    virtual void show_panel(const std::string& text) = 0;
    virtual void hide_panel() = 0;
    // Outlines `target` (screen points, origin at the top left of the primary screen).
    virtual void show_highlight(const ffi::Rect& target) = 0;
    virtual void hide_highlight() = 0;
};

}  // namespace computer::ui
