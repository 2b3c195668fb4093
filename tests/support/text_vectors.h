// Reads the reference rows of a text-forms vector file: `INPUT` TAB `EXPECTED`, both JSON
// string literals, one row per line. Rows are split at "\n" only, since some texts hold
// U+2028 or U+0085. A malformed file fails the calling test.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct TextVector {
    std::size_t line = 0;
    std::string input;
    std::string expected;
};

// `name` is a file under the text-forms folder of the reference vectors, e.g. "trim.tsv".
std::vector<TextVector> load_text_vectors(const std::string& name);

}  // namespace test_support
