// A task for an agent on the simulated desktop: a scene to start it on, an instruction in
// words for the agent, and goals the desktop checks afterwards (`nivra-sim check`, the
// desktop's "check" request; docs/tasks.md). A task file is one JSON object:
//   {"description": text, "scene": path, "instruction": text, "goals": [goal, ...]}
// with the scene's path relative to the task file's folder.
#pragma once

#include <string>

#include "common/error.h"
#include "common/json.h"

namespace sim {

struct Task {
    std::string scene;  // the scene file's path, as the task file's folder makes it
    std::string instruction;
    common::Json goals;  // a non-empty array; each goal is checked by the desktop
};

// Reads and checks a task file (a regular file of at most 1 MB); a fault names its place
// ("tasks/x.json: instruction: expected a string").
common::Result<Task> read_task(const std::string& path);

}  // namespace sim
