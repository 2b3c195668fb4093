#include "support/text_vectors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/json.h"

namespace test_support {

namespace {

std::string decode_literal(const std::string& literal, const std::string& where) {
    auto parsed = common::parse_json(literal);
    if (!parsed || !parsed->is_string()) {
        ADD_FAILURE() << where << ": not a JSON string literal: " << literal;
        return {};
    }
    return parsed->get<std::string>();
}

}  // namespace

std::vector<TextVector> load_text_vectors(const std::string& name) {
    const std::string path = std::string(NIVRA_VECTORS_DIR) + "/text-forms/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string text = buffer.str();

    std::vector<TextVector> rows;
    std::size_t start = 0;
    std::size_t line = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        start = end + 1;
        ++line;
        if (row.empty()) continue;
        const std::string where = path + ":" + std::to_string(line);
        std::size_t tab = row.find('\t');
        if (tab == std::string::npos) {
            ADD_FAILURE() << where << ": no tab";
            continue;
        }
        rows.push_back({line, decode_literal(row.substr(0, tab), where),
                        decode_literal(row.substr(tab + 1), where)});
    }
    if (rows.empty()) ADD_FAILURE() << path << " holds no rows";
    return rows;
}

}  // namespace test_support
