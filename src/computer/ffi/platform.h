// Whether the platform is there at all.
//
// Operations that can fail ask first: when the platform cannot serve them (it could not
// start, or it has gone), they answer with the platform's own sentence of what is missing and
// why, instead of the misleading failures their first calls would give. Safe on any thread;
// cheap enough to ask at the start of every operation.
#pragma once

#include <optional>
#include <string>

namespace computer::ffi {

// Nothing while the platform serves; else the sentence to answer with ("the simulated
// desktop is not available: {reason}").
std::optional<std::string> platform_unavailable();

}  // namespace computer::ffi
