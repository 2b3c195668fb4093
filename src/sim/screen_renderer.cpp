#include "sim/screen_renderer.h"

#include "sim/render/screen_painter.h"

namespace sim {

namespace {
ScreenRenderer& installed() {
    // Every desktop draws with the built-in renderer unless another one is installed.
    static ScreenRenderer renderer = &render::render_desktop_jpeg;
    return renderer;
}
}  // namespace

void set_screen_renderer(ScreenRenderer renderer) {
    installed() = std::move(renderer);
}

const ScreenRenderer* screen_renderer() {
    const ScreenRenderer& r = installed();
    return r ? &r : nullptr;
}

}  // namespace sim
