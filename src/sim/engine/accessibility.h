// The accessibility side of one element: reading and writing its attributes and performing
// its actions, as the platform's accessibility calls see them.
//
// An element is named by its process and id: id 0 is the application element itself, and
// pid 0 with id 0 the system-wide element. Reads answer attributes the desktop derives
// (position, children, focus, text counts, ...) before the element's stored ones.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "sim/engine/answer.h"
#include "sim/engine/engine.h"
#include "sim/model.h"

namespace sim {

// --- ax_reads.cpp ---
AxResult<Json> copy_attribute(const Model& m, pid_t pid, ElementId id, std::string_view name);

// --- ax_writes.cpp ---
AxStatus set_attribute(Engine& engine, pid_t pid, ElementId id, const std::string& name,
                       const Json& value);
// Whether the application element takes writes of `name`.
bool application_attribute_settable(std::string_view name);

// --- actions.cpp ---
AxStatus perform_action(Engine& engine, pid_t pid, ElementId id, const std::string& action);

}  // namespace sim
