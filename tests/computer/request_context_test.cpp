#include "computer/request_context.h"

#include <gtest/gtest.h>

#include "common/json.h"

namespace {

using common::Json;

Json parse(std::string_view text) {
    return *common::parse_json(text);
}

computer::RequestContext context_of(std::string_view line) {
    return computer::RequestContext::from_request(*computer::Request::parse(line));
}

TEST(ArgumentReaders, WrongTypesCountAsAbsent) {
    Json args = parse(
        R"({"s":"text","b":true,"n":42,"neg":-1,"f":1.0,"e":1e2,"big":18446744073709551615,"null":null})");
    EXPECT_EQ(computer::arg_string(args, "s"), "text");
    EXPECT_EQ(computer::arg_string(args, "b"), std::nullopt);
    EXPECT_EQ(computer::arg_string(args, "missing"), std::nullopt);
    EXPECT_EQ(computer::arg_bool(args, "b"), true);
    EXPECT_EQ(computer::arg_bool(args, "s"), std::nullopt);
    EXPECT_EQ(computer::arg_bool(args, "null"), std::nullopt);
    EXPECT_EQ(computer::arg_count(args, "n"), 42u);
    EXPECT_EQ(computer::arg_count(args, "big"), 18446744073709551615u);
    EXPECT_EQ(computer::arg_count(args, "neg"), std::nullopt);
    EXPECT_EQ(computer::arg_count(args, "f"), std::nullopt);
    EXPECT_EQ(computer::arg_count(args, "e"), std::nullopt);
    EXPECT_EQ(computer::arg_count(args, "s"), std::nullopt);
    // Arguments that are not an object have no members at all.
    EXPECT_EQ(computer::arg_string(Json("x"), "s"), std::nullopt);
    EXPECT_EQ(computer::arg_count(Json::array({1}), "0"), std::nullopt);
}

TEST(RequestContext, AppliesTheDefaultsOfTheMemberTable) {
    auto bare = context_of(R"([1,2])");
    EXPECT_EQ(bare.op, "");
    EXPECT_EQ(bare.args, Json::object());
    EXPECT_EQ(bare.session, "");
    EXPECT_EQ(bare.turn, std::nullopt);
    EXPECT_EQ(bare.operator_name, "kov");
    EXPECT_EQ(bare.tool, "");

    auto typed = context_of(
        R"({"op":"tool","args":"x","session":"s1","turn":"t1","operator":42,"tool":"computer_get_state","Op":"y"})");
    EXPECT_EQ(typed.op, "tool");
    EXPECT_EQ(typed.args, Json("x"));  // kept as sent; every argument of it is absent
    EXPECT_EQ(typed.session, "s1");
    EXPECT_EQ(typed.turn, "t1");
    EXPECT_EQ(typed.operator_name, "kov");
    EXPECT_EQ(typed.tool, "computer_get_state");

    // Duplicate members mean their last value; names match exactly.
    auto duplicated = context_of(R"({"session":"a","session":"b","Session":"c","turn":1})");
    EXPECT_EQ(duplicated.session, "b");
    EXPECT_EQ(duplicated.turn, std::nullopt);
}

}  // namespace
