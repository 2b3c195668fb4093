#include "support/text_vectors.h"

#include <gtest/gtest.h>

#include "support/tsv.h"

namespace test_support {

std::vector<TextVector> load_text_vectors(const std::string& name) {
    const std::string path = vector_path("text-forms/" + name);
    std::vector<TextVector> rows;
    for (const TsvRow& row : read_tsv(path)) {
        if (row.cells.size() != 2) {
            ADD_FAILURE() << path << ":" << row.line << ": expected two cells";
            continue;
        }
        rows.push_back({row.line, json_literal(row.cells[0]), json_literal(row.cells[1])});
    }
    return rows;
}

}  // namespace test_support
