// Reads the reference vector tables: rows of tab-separated columns, split at "\n" only
// (some cells hold U+2028 or U+0085, which other line splitters treat as line ends).
#pragma once

#include <string>
#include <vector>

namespace test_support {

std::vector<std::vector<std::string>> read_tsv(const std::string& path);

// Decodes a cell written as a JSON string literal.
std::string json_literal(const std::string& cell);

// The path of a file in the shared reference vectors.
std::string vector_path(const std::string& relative);

}  // namespace test_support
