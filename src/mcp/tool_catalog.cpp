#include "mcp/tool_catalog.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/json.h"
#include "tools/tool_schema.h"
#include "tools/tool_table.h"

namespace mcp {

namespace {

using common::Json;

struct Catalog {
    std::vector<ToolSpec> tools;
    std::string list_result;
};

// The tools/list entry of a row offered over MCP. A schema that cannot be put together is a
// defect of the table in this build (its test finds it first): the server cannot start.
Json listed_tool(const tools::ToolRow& row) {
    common::Result<Json> schema = tools::input_schema(row);
    if (!schema) {
        std::fprintf(stderr, "nivra-mcp: %s\n", schema.error().render().c_str());
        std::abort();
    }
    return {{"name", row.name},
            {"title", row.mcp->title},
            {"description", row.mcp->description},
            {"inputSchema", std::move(*schema)},
            {"annotations", tools::annotations(row.mcp->hints)}};
}

const Catalog& catalog() {
    static const Catalog built = [] {
        Catalog made;
        Json listed = Json::array();
        for (const tools::ToolRow& row : tools::kToolTable) {
            if (!row.mcp) continue;
            made.tools.push_back(
                {std::string(row.name), std::string(tools::helper_operation(row))});
            listed.push_back(listed_tool(row));
        }
        made.list_result = common::to_json(Json{{"tools", std::move(listed)}});
        return made;
    }();
    return built;
}

}  // namespace

std::span<const ToolSpec> tool_catalog() {
    return catalog().tools;
}

const ToolSpec* find_tool(std::string_view name) {
    for (const ToolSpec& tool : catalog().tools) {
        if (tool.name == name) return &tool;
    }
    return nullptr;
}

const std::string& tools_list_result() {
    return catalog().list_result;
}

}  // namespace mcp
