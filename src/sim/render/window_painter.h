// Drawing one window of the desktop: its frame and title bar with the window controls, then
// its accessibility tree (element_painter.h); a client process's panel (the helper's overlay
// and target highlight) with its background, labels and buttons; and windows without a
// tree (the Dock, the menu bar, covers) as plain surfaces with their title.
// Reads the model only; the caller holds the desktop's lock.
#pragma once

#include "sim/model.h"
#include "sim/render/canvas.h"

namespace sim::render {

// Height of a standard window's title bar, in points.
inline constexpr double kTitleBarHeight = 28.0;

void paint_window(Canvas& canvas, const Model& model, const Window& window);

// The front application's menu bar across the top of `screen`.
void paint_menu_bar(Canvas& canvas, const Model& model, const Screen& screen);

}  // namespace sim::render
