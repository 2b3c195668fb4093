// What the fuzz build puts in place of the scene's bundle writer: nothing is written, and
// every path a scene would write must lie inside the desktop's root, which the targets
// give as `kSceneRoot`. A path that leaves it (through "..", or cut short by a NUL byte
// where the system would end it) aborts the target with the path, so that the fuzzer keeps
// the scene that asked for it.
#pragma once

#include <string_view>

namespace fuzz_support {

inline constexpr std::string_view kSceneRoot = "/nivra-fuzz-root";

}  // namespace fuzz_support
