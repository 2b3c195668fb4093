#include "support/tsv.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/json.h"

namespace test_support {

std::vector<std::vector<std::string>> read_tsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::size_t cell_start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', cell_start);
            cells.push_back(line.substr(cell_start, tab == std::string::npos ? std::string::npos
                                                                             : tab - cell_start));
            if (tab == std::string::npos) break;
            cell_start = tab + 1;
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::string json_literal(const std::string& cell) {
    auto value = common::parse_json(cell);
    if (!value || !value->is_string()) throw std::runtime_error("not a JSON string: " + cell);
    return value->get<std::string>();
}

std::string vector_path(const std::string& relative) {
    return std::string(NIVRA_VECTORS_DIR) + "/" + relative;
}

}  // namespace test_support
