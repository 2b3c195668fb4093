// The hook through which the desktop's renderer (sim/render/) draws the model into pixels.
//
// The desktop calls the installed renderer, under its lock, for the person's `screenshot`
// verb (the whole screen as the person sees it) and for the `capture.screen` and
// `capture.window` calls of the screencapture stand-in (as another process may see it). A renderer
// returns the JPEG file's bytes. The built-in one (sim/render/ screen_painter.h) is installed from
// the start; installing another (or none, which makes both answer "no screen renderer is
// installed") is done once at start-up, before the desktop serves; `screen_renderer()` may be read
// from any thread afterwards.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/error.h"
#include "sim/model.h"

namespace sim {

struct RenderRequest {
    // One window only (its own pixels, at the screen's backing scale), else the whole
    // primary screen with every on-screen window in stacking order.
    std::optional<WindowId> window;
    double jpeg_quality = 0.9;
    // A capture made by another process (the screencapture stand-in): windows whose sharing
    // type is none (the helper's panels) are left out. The person's screenshot shows them.
    bool for_other_process = false;
};

using ScreenRenderer =
    std::function<common::Result<std::string>(const Model& model, const RenderRequest& request)>;

void set_screen_renderer(ScreenRenderer renderer);
const ScreenRenderer* screen_renderer();

}  // namespace sim
