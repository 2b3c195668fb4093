// What a panel looks like and where its buttons are: its controls, painted with cairo into the
// panel's picture (top-left origin), and the button under a point of it. Frames are AppKit's
// (origin at the bottom left of the panel). Pure but for the drawing; any thread. Private to
// platform/wayland.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "computer/ffi/appkit.h"
#include "platform/portable/objc_access.h"

namespace platform::wayland {

struct PanelControlData {
    std::uint64_t id = 0;
    bool button = false;
    std::string text;
    computer::ffi::Rect frame;  // within the content, origin at the bottom left
    computer::ffi::Color color;
    double font_size = 12.5;
    computer::ffi::ButtonTarget click;  // for a button
};

// Outline width of a panel that lets clicks through.
inline constexpr double kOutline = 3;

void paint_panel(cairo_t* cr, const computer::ffi::PanelSettings& settings,
                 const computer::ffi::Rect& frame, const std::vector<PanelControlData>& controls);

// The button whose rectangle holds (x, y), measured from the panel's top left; null when none.
const PanelControlData* button_at(const std::vector<PanelControlData>& controls,
                                  const computer::ffi::Rect& frame, double x, double y);

}  // namespace platform::wayland
