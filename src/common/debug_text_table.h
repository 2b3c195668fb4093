// The characters the debug form of a text writes as \u{...} escapes, as sorted, disjoint,
// inclusive ranges of code points (generated data; see scripts/debug-text-table.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

extern const CodeRange kDebugEscapedRanges[];
extern const std::size_t kDebugEscapedRangeCount;

}  // namespace common
