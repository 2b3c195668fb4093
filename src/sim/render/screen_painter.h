// Pictures of the simulated desktop: the whole primary screen as the person sees it, or one
// window alone (what `screencapture -l` captures: no shadow, nothing in front of it), at the
// backing scale of the screen the window is on. `render_desktop_jpeg` is the renderer the
// desktop calls for its `screenshot` and `capture.window` requests (installed from the start).
// Reads the model under the caller's lock.
#pragma once

#include <string>

#include "common/error.h"
#include "imaging/image.h"
#include "sim/model.h"
#include "sim/screen_renderer.h"

namespace sim::render {

// The primary screen: desktop background, on-screen windows back to front, the front
// application's menu bar. Panels are included, except those with sharing type none when
// the picture is `for_other_process`.
common::Result<imaging::Image> render_screen(const Model& model, bool for_other_process = false);

// One window by itself; an error when it does not exist or is not on screen, or is a
// window with sharing type none and the picture is `for_other_process`.
common::Result<imaging::Image> render_window(const Model& model, WindowId id,
                                             bool for_other_process = false);

// Screens' backing scale at the centre of `frame` (the primary screen's when outside all).
double backing_scale_for(const Model& model, const Rect& frame);

common::Result<std::string> render_desktop_jpeg(const Model& model, const RenderRequest& request);

}  // namespace sim::render
