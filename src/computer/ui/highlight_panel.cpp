/*
 * Shows a tinted panel over a rectangle, based on the status panel's settings; the first show
 * makes it, later ones move it, and hiding keeps it for reuse.
 */
#include "computer/ui/highlight_panel.h"

#include "computer/ui/panel_geometry.h"
#include "computer/ui/status_panel.h"

namespace computer::ui {

ffi::PanelSettings highlight_panel_settings(const ffi::Rect& frame) {
    ffi::PanelSettings s = status_panel_settings();
    s.content = frame;
    s.opaque = false;
    s.ignores_mouse_events = true;  // clicks reach the window being outlined
    s.has_shadow = false;
    s.background = ffi::Color::system_blue().with_alpha(0.28);
    return s;
}

void HighlightPanel::show(const ffi::Rect& target) {
    const std::vector<ffi::Screen> screens = ffi::screens();
    if (screens.empty()) return;
    // The first screen's height serves to turn top-left coordinates into AppKit's, which start at
    // the bottom left.
    const ffi::Rect frame = highlight_frame(target, screens.front().frame.height);
    if (!panel_) panel_.emplace(highlight_panel_settings(frame));
    // A reused panel still has the previous target's frame.
    panel_->set_frame(frame, true);
    panel_->order_front_regardless();
}

void HighlightPanel::hide() {
    if (panel_) panel_->order_out();
}

}  // namespace computer::ui
