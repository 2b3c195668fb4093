// The MCP catalog against the table of tools: it lists exactly the rows offered over MCP, in
// the table's order, as the table words them, and sends each to a helper operation that the
// helper answers.
#include "mcp/tool_catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/json.h"
#include "computer/dispatcher.h"
#include "computer/request.h"
#include "tools/tool_schema.h"
#include "tools/tool_table.h"

namespace {

using common::Json;

TEST(ToolCatalog, ListsTheOfferedRowsInTheTablesOrder) {
    const Json listed = common::parse_json(mcp::tools_list_result()).value()["tools"];
    std::size_t i = 0;
    for (const tools::ToolRow& row : tools::kToolTable) {
        if (!row.mcp) {
            EXPECT_EQ(mcp::find_tool(row.name), nullptr) << row.name;
            continue;
        }
        SCOPED_TRACE(std::string(row.name));
        ASSERT_LT(i, listed.size());
        const Json& tool = listed[i];
        EXPECT_EQ(tool["name"], row.name);
        EXPECT_EQ(tool["title"], row.mcp->title);
        EXPECT_EQ(tool["description"], row.mcp->description);
        EXPECT_EQ(tool["inputSchema"], tools::input_schema(row).value());
        EXPECT_EQ(tool["annotations"], tools::annotations(row.mcp->hints));
        ASSERT_LT(i, mcp::tool_catalog().size());
        EXPECT_EQ(mcp::tool_catalog()[i].name, row.name);
        const mcp::ToolSpec* listed_tool = mcp::find_tool(row.name);
        ASSERT_NE(listed_tool, nullptr);
        EXPECT_EQ(listed_tool->op, tools::helper_operation(row));
        ++i;
    }
    EXPECT_EQ(listed.size(), i);
    EXPECT_EQ(mcp::tool_catalog().size(), i);
}

TEST(ToolCatalog, EveryOperationItSendsIsOneTheHelperAnswers) {
    std::set<std::string> operations;
    for (const mcp::ToolSpec& tool : mcp::tool_catalog()) operations.insert(tool.op);
    for (const std::string& op : operations) {
        SCOPED_TRACE(op);
        // The request reads its members from the text, which must outlive it.
        const std::string line = common::to_json({{"op", op}, {"args", {}}});
        auto request = computer::Request::parse(line);
        ASSERT_TRUE(request);
        computer::DispatcherContext context;
        common::Result<Json> answer = computer::dispatch(context, *request);
        if (!answer) {
            EXPECT_NE(answer.error().render(), "unknown op `" + op + "`");
        }
    }
}

}  // namespace
