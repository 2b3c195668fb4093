// The executable's entry: command-line check, brand installation and the launch dispatch.
#pragma once

#include <optional>

namespace app {

// The whole start-up; returns the process's exit code (2 for a wrong command line).
int main_entry(int argc, char** argv);

// Runs the launch mode named by argv[1]. For "__computer": refuses a start without a live
// parent (126), else runs the helper. None for an unknown mode.
std::optional<int> hold_from_args(int argc, char** argv);

}  // namespace app
