// The target highlight: a translucent blue, click-through panel over the element or point an
// action is about to touch. Made on first show like the status panel's window and kept for
// the life of its owner. A main-thread object: make, use and drop it there.
#pragma once

#include <optional>

#include "computer/ffi/appkit.h"

namespace computer::ui {

// How the highlight panel is made, with `frame` (AppKit coordinates) as its content.
ffi::PanelSettings highlight_panel_settings(const ffi::Rect& frame);

class HighlightPanel {
  public:
    // Outlines `target` (screen points, origin at the top left of the primary screen). With
    // no screen at all nothing is shown.
    void show(const ffi::Rect& target);
    void hide();

  private:
    std::optional<ffi::Panel> panel_;
};

}  // namespace computer::ui
