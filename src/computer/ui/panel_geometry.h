// Where the overlay's panels go on the screen. Frames here are in AppKit coordinates (origin
// at the bottom left of the primary screen, y growing upwards) unless they say otherwise.
// Pure; no threading rule.
#pragma once

#include "computer/ffi/geometry.h"

namespace computer::ui {

inline constexpr double kStatusPanelWidth = 400;
inline constexpr double kStatusPanelHeight = 40;
// Distance of the status panel from the right and bottom edges of the usable screen area.
inline constexpr double kStatusPanelInset = 16;
// How far the highlight reaches beyond the rectangle it outlines, on every side.
inline constexpr double kHighlightMargin = 3;

// The status panel's frame moved to sit `kStatusPanelInset` inside the bottom-right corner
// of `visible_frame` (the screen without menu bar and Dock), keeping its size.
ffi::Rect status_panel_frame(const ffi::Rect& visible_frame, const ffi::Rect& panel_frame);

// The highlight panel's frame for `target`, given in screen points with the origin at the
// top left of the primary screen (as accessibility frames are), on a primary screen
// `primary_height` points high: grown by the margin and flipped.
ffi::Rect highlight_frame(const ffi::Rect& target, double primary_height);

}  // namespace computer::ui
