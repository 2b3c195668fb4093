// The conversion of the agent's `value` for computer_set_value: numeric controls stay
// numeric, text stays text, and other JSON types are refused.
#include <gtest/gtest.h>

#include <cmath>

#include "common/json.h"
#include "computer/mac/tool_set_value.h"

namespace computer::mac {
namespace {

using common::Json;

// `current_is_number` matters only for strings. JSON booleans and numbers become doubles even when
// the control holds text.
TEST(ValueToSet, NumbersAndBooleansAreDoublesAndStringsFollowTheCurrentValue) {
    struct Case {
        Json value;
        bool current_is_number;
        NewValue expected;
    };
    // A string becomes a number only if all of it reads as a decimal number, apart from
    // surrounding white space and one leading plus. " 7.5\n" gives 7.5 on a numeric control but
    // keeps its white space on text. "4 2", hexadecimal and nan forms stay strings, and 1e400
    // overflows to infinity.
    const std::vector<Case> cases = {
        {"42", true, 42.0},
        {"42", false, std::string("42")},
        {" 7.5\n", true, 7.5},
        {" 7.5\n", false, std::string(" 7.5\n")},
        {"-3", true, -3.0},
        {"+3", true, 3.0},
        {"1e3", true, 1000.0},
        {".5", true, 0.5},
        {"5.", true, 5.0},
        {"1e400", true, INFINITY},
        {"abc", true, std::string("abc")},
        {"4 2", true, std::string("4 2")},
        {"0x10", true, std::string("0x10")},
        {"++3", true, std::string("++3")},
        {"+-3", true, std::string("+-3")},
        {"", true, std::string("")},
        {"nan(1)", true, std::string("nan(1)")},
        {true, false, 1.0},
        {false, true, 0.0},
        {12, false, 12.0},
        {-12, true, -12.0},
        {2.25, false, 2.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump() + (c.current_is_number ? " on a number" : " on text"));
        common::Result<NewValue> converted = value_to_set(c.value, c.current_is_number);
        ASSERT_TRUE(converted) << converted.error().render();
        // The comparison covers the kind as well as the content, so the string "42" would not pass
        // for the number 42.0.
        EXPECT_EQ(*converted, c.expected);
    }
}

// Null is refused like an array or an object; it is not taken as a request to empty the control.
TEST(ValueToSet, OtherJsonTypesAreRefused) {
    for (const Json& value : {Json(nullptr), Json::array({1}), Json::object()}) {
        SCOPED_TRACE(value.dump());
        common::Result<NewValue> converted = value_to_set(value, true);
        ASSERT_FALSE(converted);
        EXPECT_EQ(converted.error().render(), "`value` must be a string, number or boolean");
    }
}

}  // namespace
}  // namespace computer::mac
