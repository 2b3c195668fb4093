// The folder under which the simulated desktop keeps its file system (application bundles).
#pragma once

#include <string>

namespace platform::sim {

// Empty when no desktop can be reached.
std::string desktop_root();

}  // namespace platform::sim
