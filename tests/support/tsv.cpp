#include "support/tsv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/json.h"

namespace test_support {

std::vector<TsvRow> read_tsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::vector<TsvRow> rows;
    std::size_t start = 0;
    for (std::size_t line = 1; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        start = end + 1;
        if (row.empty()) continue;
        TsvRow parsed{line, {}};
        std::size_t cell_start = 0;
        for (;;) {
            std::size_t tab = row.find('\t', cell_start);
            parsed.cells.push_back(row.substr(
                cell_start, tab == std::string::npos ? std::string::npos : tab - cell_start));
            if (tab == std::string::npos) break;
            cell_start = tab + 1;
        }
        rows.push_back(std::move(parsed));
    }
    if (rows.empty()) ADD_FAILURE() << path << " holds no rows";
    return rows;
}

std::string json_literal(const std::string& cell) {
    auto value = common::parse_json(cell);
    if (!value || !value->is_string()) {
        ADD_FAILURE() << "not a JSON string literal: " << cell;
        return {};
    }
    return value->get<std::string>();
}

std::string vector_path(const std::string& relative) {
    return std::string(NIVRA_VECTORS_DIR) + "/" + relative;
}

}  // namespace test_support
