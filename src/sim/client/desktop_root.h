// The folder under which the simulated desktop keeps its file system (application bundles).
#pragma once

#include <string>

namespace sim::client {

// Asked of the desktop on every call; empty when no desktop can be reached.
std::string desktop_root();

}  // namespace sim::client
