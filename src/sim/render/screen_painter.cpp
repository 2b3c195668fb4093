/*
 * Turns the model into pictures by painting on a Canvas. render_desktop_jpeg takes the
 * single-window path when the request names a window and the whole-screen path otherwise, then
 * encodes the image; an error from either path is passed up by TRY. The screen path paints windows
 * back to front with the menu bar slotted in between layers, while the window path paints just the
 * one window on white. install_desktop_renderer registers render_desktop_jpeg as the renderer.
 */
#include "sim/render/screen_painter.h"

#include <algorithm>
#include <cmath>

#include "imaging/jpeg.h"
#include "sim/render/canvas.h"
#include "sim/render/palette.h"
#include "sim/render/window_painter.h"

namespace sim::render {
namespace {

// The menu bar's level: windows up to it are drawn below the bar, higher ones (status
// items, the helper's panels) above it.
constexpr int kMenuBarLayer = 24;

RectF to_rect(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// Draws `window`, blending it as a whole when it is translucent.
void paint_with_alpha(Canvas& canvas, const Model& model, const Window& window) {
    // The negated test also skips a window whose alpha is NaN.
    if (!(window.alpha > 0.0)) return;
    if (window.alpha >= 1.0 || window.panel) {  // panels carry their own translucency
        paint_window(canvas, model, window);
        return;
    }
    const auto visible = intersect(to_rect(window.frame), canvas.area());
    if (!visible) return;
    Canvas layer(*visible, canvas.scale(), palette::kWhite);
    // Start from what is below, so the window's own translucent parts stay right.
    layer.draw_image(canvas.image(), canvas.area().x, canvas.area().y, 1.0);
    paint_window(layer, model, window);
    // The layer holds the window at full strength over a copy of what lies below. Pixels it left
    // alone blend with themselves and stay the same, and its overlapping parts do not show through
    // each other.
    canvas.draw_image(layer.image(), visible->x, visible->y, window.alpha);
}

}  // namespace

double backing_scale_for(const Model& model, const Rect& frame) {
    const double cx = frame.x + frame.width / 2, cy = frame.y + frame.height / 2;
    // The first screen that holds the centre wins, so a window across two screens takes one scale.
    for (const Screen& screen : model.screens) {
        if (screen.frame.contains(cx, cy)) return screen.backing_scale;
    }
    return model.screens.empty() ? 1.0 : model.screens.front().backing_scale;
}

namespace {

// Whether a capture made by another process may show the window.
bool shared(const Window& window) {
    return !window.panel || window.panel->sharing_type != 0;
}

}  // namespace

common::Result<imaging::Image> render_screen(const Model& model, bool for_other_process) {
    if (model.screens.empty()) return common::fail("the desktop has no screen");
    const Screen& screen = model.screens.front();
    // Negated comparisons reject NaN sizes too. The scale counts once per axis: 1440 by 900 at
    // scale 2 is 5,184,000 pixels, well under the limit.
    if (!(screen.frame.width >= 1) || !(screen.frame.height >= 1) ||
        screen.frame.width * screen.frame.height * screen.backing_scale * screen.backing_scale >
            1e8) {
        return common::fail("the screen's size cannot be drawn");
    }
    Canvas canvas(to_rect(screen.frame), screen.backing_scale, palette::kDesktop);
    std::vector<const Window*> windows = model.on_screen_windows();
    std::reverse(windows.begin(), windows.end());  // back to front
    // The bar is painted once, just before the first window above its layer. This relies on the
    // list being ordered by layer, since a lower window painted later would cover the bar.
    bool bar_drawn = false;
    for (const Window* window : windows) {
        if (for_other_process && !shared(*window)) continue;
        if (!bar_drawn && window->layer > kMenuBarLayer) {
            paint_menu_bar(canvas, model, screen);
            bar_drawn = true;
        }
        paint_with_alpha(canvas, model, *window);
    }
    // No window was above the bar's layer, so the bar goes on last.
    if (!bar_drawn) paint_menu_bar(canvas, model, screen);
    return canvas.take_image();
}

common::Result<imaging::Image> render_window(const Model& model, WindowId id,
                                             bool for_other_process) {
    const Window* window = model.window(id);
    if (window == nullptr || !model.on_screen(*window)) {
        return common::fail("no window " + std::to_string(id) + " is on screen");
    }
    if (for_other_process && !shared(*window)) {
        return common::fail("window " + std::to_string(id) + " is not shared with other processes");
    }
    const double scale = backing_scale_for(model, window->frame);
    if (!(window->frame.width > 0) || !(window->frame.height > 0) ||
        window->frame.width * window->frame.height * scale * scale > 1e8) {
        return common::fail("window " + std::to_string(id) + " has no size that can be drawn");
    }
    Canvas canvas(to_rect(window->frame), scale, palette::kWhite);
    // Called directly, not through paint_with_alpha, so the window's own alpha has no effect here.
    // White stays where the window paints nothing, such as outside a panel's rounded corners.
    paint_window(canvas, model, *window);
    return canvas.take_image();
}

common::Result<std::string> render_desktop_jpeg(const Model& model, const RenderRequest& request) {
    const imaging::Image image =
        request.window ? TRY(render_window(model, *request.window, request.for_other_process))
                       : TRY(render_screen(model, request.for_other_process));
    // A NaN or infinite quality becomes 0.9; the rest is clamped and scaled, so 0.9 gives 90 and
    // 1.7 gives 100.
    const double quality = std::isfinite(request.jpeg_quality) ? request.jpeg_quality : 0.9;
    const auto bytes = TRY(imaging::encode_jpeg(
        image, static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100))));
    return std::string(bytes.begin(), bytes.end());
}

void install_desktop_renderer() {
    set_screen_renderer(&render_desktop_jpeg);
}

}  // namespace sim::render
