// A desktop in this process built from a scene, for tests that send it requests directly
// (no socket, no platform hook): its bundles go to a fresh folder, removed with it.
#pragma once

#include <memory>
#include <string>

#include "common/json.h"
#include "sim/desktop.h"
#include "support/temp_dir.h"

namespace test_support {

class DesktopOfScene {
  public:
    // A scene given as JSON; the test fails when the scene is refused (`desktop` is then
    // null and `ask` answers null).
    explicit DesktopOfScene(const common::Json& scene);
    // The built-in default scene.
    DesktopOfScene();

    sim::Desktop* desktop() { return desktop_.get(); }
    // The desktop's whole answer to `request` ({"v": ...} or {"error": ...}), an "id" added.
    common::Json ask(common::Json request);

  private:
    TempDir root_{"nivra-desktop"};
    std::unique_ptr<sim::Desktop> desktop_;
    int id_ = 0;
};

}  // namespace test_support
