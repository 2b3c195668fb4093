#include "sim/screen_renderer.h"

namespace sim {

namespace {
ScreenRenderer& installed() {
    static ScreenRenderer renderer;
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
