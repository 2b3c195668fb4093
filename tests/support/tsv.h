// Reads the reference vector tables: rows of tab-separated columns, split at "\n" only
// (some cells hold U+2028 or U+0085, which other line splitters treat as line ends). A file
// that cannot be read, or holds no rows, fails the calling test.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct TsvRow {
    std::size_t line = 0;  // 1-based line in the file
    std::vector<std::string> cells;
};

std::vector<TsvRow> read_tsv(const std::string& path);

// Decodes a cell written as a JSON string literal; a cell that is not one fails the test.
std::string json_literal(const std::string& cell);

// The path of a file in the reference vectors.
std::string vector_path(const std::string& relative);

}  // namespace test_support
