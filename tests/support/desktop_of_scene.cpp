#include "support/desktop_of_scene.h"

#include <gtest/gtest.h>

#include "sim/scene.h"

namespace test_support {

DesktopOfScene::DesktopOfScene(const common::Json& scene) {
    auto model = sim::build_scene(scene, root_.path().string());
    if (!model) {
        ADD_FAILURE() << model.error().render();
        return;
    }
    desktop_ = std::make_unique<sim::Desktop>(std::move(*model));
}

DesktopOfScene::DesktopOfScene() {
    auto desktop = sim::Desktop::from_default_scene(root_.path().string());
    if (!desktop) {
        ADD_FAILURE() << desktop.error().render();
        return;
    }
    desktop_ = std::move(*desktop);
}

common::Json DesktopOfScene::ask(common::Json request) {
    if (!desktop_) return nullptr;
    request["id"] = ++id_;
    std::optional<common::Json> answer = desktop_->handle(request, sim::Caller{1, 1});
    return answer ? *answer : common::Json();
}

}  // namespace test_support
