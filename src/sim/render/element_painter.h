// Drawing accessibility elements by role, so a picture of a window shows what its tree says.
//
// Every element with a frame is drawn in the look of its role (buttons with their titles,
// check boxes and radio buttons with their state, fields with their value or placeholder,
// secure fields as bullets, sliders at their value, lists and rows with the selection, web
// content as text and links); children are drawn after their parent, and scrolling
// containers clip their children to their frame, so content scrolled out of view stays
// out of the picture. Reads the model only; the caller holds the desktop's lock.
#pragma once

#include "sim/model.h"
#include "sim/render/canvas.h"

namespace sim::render {

// Draws `id` and its subtree. `focused` is the element drawn with a focus ring (0: none).
void paint_element_tree(Canvas& canvas, const Model& model, ElementId id, ElementId focused);
// Draws only the subtrees of `id`'s children (a window's own element has the window's look).
void paint_element_children(Canvas& canvas, const Model& model, ElementId id, ElementId focused);

}  // namespace sim::render
