#include "support/scenes.h"

namespace test_support {

std::string scene_path(const std::string& name) {
    if (name.starts_with("/")) return name;
    return std::string(NIVRA_TEST_SCENES_DIR) + "/" + name;
}

std::string default_scene() {
    return std::string(NIVRA_SOURCE_DIR) + "/sim/scenes/default.json";
}

}  // namespace test_support
