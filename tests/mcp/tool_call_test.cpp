// The translation between MCP tool calls and helper requests and answers.
#include "mcp/tool_call.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "common/json.h"
#include "mcp/state_id_tag.h"

namespace {

using common::Json;

Json parse(std::string_view text) {
    auto parsed = common::parse_json(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? *parsed : Json();
}

const mcp::ToolSpec& tool(std::string_view name) {
    const mcp::ToolSpec* found = mcp::find_tool(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

TEST(StateIdTag, OnlyTheCurrentChildsTagIsRemoved) {
    struct Case {
        const char* handed_out;
        const char* sent;
    } cases[] = {
        {"s3.0a1b2c3d", "s3"},           // this child's
        {"s3.ffffffff", "s3.ffffffff"},  // an earlier child's: never an "sN" of this one
        {"s3", "s3"},                    // not one of ours: as the client sent it
        {".0a1b2c3d", ".0a1b2c3d"},      // a tag alone names no state
        {"s3.x.0a1b2c3d", "s3.x"},       // still holds a ".", so it matches nothing
        {"s30a1b2c3d", "s30a1b2c3d"},    // the tag without its separator
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mcp::helper_state_id(c.handed_out, "0a1b2c3d"), c.sent) << c.handed_out;
    }
    EXPECT_EQ(mcp::helper_state_id(mcp::tagged_state_id("s12", "0a1b2c3d"), "0a1b2c3d"), "s12");
}

TEST(StateIdTag, NewTagsAreEightHexDigitsAndDiffer) {
    std::string first = mcp::new_child_tag(), second = mcp::new_child_tag();
    EXPECT_EQ(first.size(), 8u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(first, second);  // 1 in 2^32 of failing by chance
}

TEST(HelperRequest, ToolCallsCarryTheSessionTurnAndOperatorAndTheArgumentsUnchanged) {
    const Json arguments =
        parse(R"({"app":"Settings","element":"3","screenshot":"no","extra":[1,{"a":null}],)"
              R"("state_id":"s4.0a1b2c3d"})");
    const mcp::CallContext context{"mcp-1", "t7", "Claude"};
    const Json request =
        mcp::helper_request(tool("computer_click"), arguments, context, "0a1b2c3d");
    Json expected_args = arguments;
    expected_args["state_id"] = "s4";
    EXPECT_EQ(request, (Json{{"op", "tool"},
                             {"tool", "computer_click"},
                             {"args", expected_args},
                             {"session", "mcp-1"},
                             {"turn", "t7"},
                             {"operator", "Claude"}}));
}

TEST(HelperRequest, WithoutTurnOrOperatorTheHelpersDefaultsApply) {
    const Json request = mcp::helper_request(tool("computer_get_state"), parse(R"({"app":"X"})"),
                                             mcp::CallContext{"mcp-1", {}, {}}, "0a1b2c3d");
    EXPECT_FALSE(request.contains("turn"));
    EXPECT_FALSE(request.contains("operator"));
}

TEST(HelperRequest, DirectoryToolsUseTheirOperation) {
    const mcp::CallContext context{"mcp-1", {}, {}};
    for (auto [name, op] :
         {std::pair{"computer_list_apps", "list_apps"}, std::pair{"computer_resolve", "resolve"},
          std::pair{"computer_permissions", "permissions"}}) {
        const Json request = mcp::helper_request(tool(name), parse(R"({"app":"X"})"), context, "t");
        EXPECT_EQ(request["op"], op);
        EXPECT_FALSE(request.contains("tool")) << name;
        EXPECT_EQ(request["args"], parse(R"({"app":"X"})"));
    }
}

TEST(HelperRequest, BatchStateIdsAreUntaggedAndStepsKeptOtherwise) {
    const Json arguments =
        parse(R"({"app":"A","state_id":"s2.0a1b2c3d","steps":[)"
              R"({"tool":"computer_click","args":{"element":1,"state_id":"s2.0a1b2c3d"}},)"
              R"({"tool":"computer_wait"},"odd",{"tool":"computer_key","args":"x"}]})");
    const Json request = mcp::helper_request(tool("computer_steps"), arguments,
                                             mcp::CallContext{"s", {}, {}}, "0a1b2c3d");
    Json expected = arguments;
    expected["state_id"] = "s2";
    expected["steps"][0]["args"]["state_id"] = "s2";
    EXPECT_EQ(request["args"], expected);
}

// The content items of a result, as (type, text or data) pairs.
std::vector<std::pair<std::string, std::string>> items(const Json& result) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Json& item : result.at("content")) {
        const std::string type = item.at("type");
        out.emplace_back(type, type == "image" ? item.at("mimeType").get<std::string>() + " " +
                                                     item.at("data").get<std::string>()
                                               : item.at("text").get<std::string>());
    }
    return out;
}

TEST(CallToolResult, AStateIsSummaryTreeAndPicture) {
    const std::string answer =
        R"({"id":3,"ok":true,"result":{"app":{"bundle_id":"b","name":"N","pid":5},"elements":2,)"
        R"("images":[{"data":"/9j/AA==","mime_type":"image/jpeg"}],"screenshot":{"height":2,)"
        R"("scale":1.0,"width":2},"state_id":"s9","tree":"window \"W\" [1]\n  button [2]\n",)"
        R"("truncated":false,"window":{"id":7,"title":"W"}}})";
    const Json result = parse(mcp::call_tool_result(answer, "0a1b2c3d"));
    EXPECT_FALSE(result.contains("isError"));
    using Items = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(
        items(result),
        (Items{{"text", R"({"app":{"bundle_id":"b","name":"N","pid":5},"elements":2,"screenshot":)"
                        R"({"height":2,"scale":1.0,"width":2},"state_id":"s9.0a1b2c3d",)"
                        R"("truncated":false,"window":{"id":7,"title":"W"}})"},
               {"text", "window \"W\" [1]\n  button [2]\n"},
               {"image", "image/jpeg /9j/AA=="}}));
}

// Each picture is an image item whose data and type are written as the writer writes strings:
// the helper's own Base64 text as it came, escapes written afresh.
TEST(CallToolResult, PicturesAreImageItemsWrittenAsTheWriterWritesThem) {
    struct Case {
        const char* images;
        const char* items;
    } cases[] = {
        {R"([{"data":"/9j/AA==","mime_type":"image/png"}])",
         R"(,{"data":"/9j/AA==","mimeType":"image/png","type":"image"})"},
        {R"([{"data":"\/9j\/AA==","mime_type":"image\/png"}])",
         R"(,{"data":"/9j/AA==","mimeType":"image/png","type":"image"})"},
        {R"([{"data":"a\"b\\c\n\u0001\u00e9","mime_type":"x"}])",
         R"(,{"data":"a\"b\\c\n\u0001)"
         "\xC3\xA9"
         R"(","mimeType":"x","type":"image"})"},
        {R"([{"data":"QUJD"}])", R"(,{"data":"QUJD","mimeType":"image/jpeg","type":"image"})"},
        {R"([{"data":"QUJD","mime_type":7}])",
         R"(,{"data":"QUJD","mimeType":"image/jpeg","type":"image"})"},
        {R"([{"data":"","mime_type":""}])", R"(,{"data":"","mimeType":"","type":"image"})"},
        {R"( [ { "data" : "QUJD" , "mime_type" : "image/jpeg" } ] )",
         R"(,{"data":"QUJD","mimeType":"image/jpeg","type":"image"})"},
        // Items without string data are left out; of a repeated member the last counts.
        {R"(["QUJD",null,[1],{"data":5},{"mime_type":"a"},)"
         R"({"data":"RA==","data":"RUY=","mime_type":"a","mime_type":"b"}])",
         R"(,{"data":"RUY=","mimeType":"b","type":"image"})"},
        {R"({"data":"QUJD"})", ""},
        {R"("QUJD")", ""},
        {"null", ""},
        {"[]", ""},
    };
    for (const Case& c : cases) {
        const std::string answer =
            std::string(R"({"id":1,"ok":true,"result":{"images":)") + c.images + "}}";
        EXPECT_EQ(mcp::call_tool_result(answer, "t"),
                  std::string(R"({"content":[{"text":"{}","type":"text"})") + c.items + "]}")
            << c.images;
    }
}

TEST(CallToolResult, AScreenshotsTextArrivesWhole) {
    std::mt19937 random(121);
    std::string data;
    constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 120 * 1024; ++i) data += kLetters[random() % kLetters.size()];
    const std::string answer = R"({"id":2,"ok":true,"result":{"images":[{"data":")" + data +
                               R"(","mime_type":"image/jpeg"}],"state_id":"s4","tree":"w"}})";
    std::string out = "[";
    mcp::append_call_tool_result(out, answer, "0a1b2c3d");
    EXPECT_EQ(out, R"([{"content":[{"text":"{\"state_id\":\"s4.0a1b2c3d\"}","type":"text"},)"
                   R"({"text":"w","type":"text"},{"data":")" +
                       data + R"(","mimeType":"image/jpeg","type":"image"}]})");
}

TEST(CallToolResult, OutcomesTheAgentActsOnStayInTheSummary) {
    struct Case {
        const char* result;
        const char* summary;
    } cases[] = {
        {R"({"done":"pressed cmd+l"})", R"({"done":"pressed cmd+l"})"},
        {R"({"error":"stale_state","message":"The state changed","state_id":"s2","tree":""})",
         R"({"error":"stale_state","message":"The state changed","state_id":"s2.t"})"},
        {R"({"state_id":"s5","step_error":"step 2 (computer_key): bad","steps":["a"],"tree":"x"})",
         R"({"state_id":"s5.t","step_error":"step 2 (computer_key): bad","steps":["a"]})"},
        {R"({"state_id":"s1","warnings":["no picture"]})",
         R"({"state_id":"s1.t","warnings":["no picture"]})"},
        {R"({"apps":[]})", R"({"apps":[]})"},
        {R"({"state_id":7})", R"({"state_id":7})"},  // not a helper identifier: left alone
        {R"([1,2])", R"([1,2])"},
    };
    for (const Case& c : cases) {
        const std::string answer = std::string(R"({"id":1,"ok":true,"result":)") + c.result + "}";
        const Json result = parse(mcp::call_tool_result(answer, "t"));
        ASSERT_FALSE(result.at("content").empty()) << c.result;
        EXPECT_EQ(result["content"][0]["text"], c.summary) << c.result;
        EXPECT_FALSE(result.contains("isError")) << c.result;
    }
}

TEST(CallToolResult, HelperErrorsAreToolErrorsWithTheirTextUnchanged) {
    const Json result = parse(mcp::call_tool_result(
        R"({"error":"`from`: pass either `element` or both `x` and `y`","id":4,"ok":false})", "t"));
    EXPECT_EQ(result, parse(R"({"content":[{"text":"`from`: pass either `element` or both `x` )"
                            R"(and `y`","type":"text"}],"isError":true})"));
}

TEST(CallToolResult, AnAnswerThatIsNotTheHelpersIsAToolError) {
    for (const char* answer : {"", "{\"id\":1", "[]", "{\"id\":1,\"ok\":false}", "{\"ok\":true"}) {
        const Json result = parse(mcp::call_tool_result(answer, "t"));
        EXPECT_EQ(result["isError"], true) << answer;
        EXPECT_EQ(result["content"].size(), 1u) << answer;
    }
}

}  // namespace
