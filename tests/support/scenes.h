// Where the scenes of tests and benchmarks are: every test scene is a file in tests/scenes/.
#pragma once

#include <string>

namespace test_support {

// A test scene's path: `name` is a file name in tests/scenes/ ("small.json"); an absolute
// path is taken as it is.
std::string scene_path(const std::string& name);

// The default scene of a new user (sim/scenes/default.json).
std::string default_scene();

}  // namespace test_support
