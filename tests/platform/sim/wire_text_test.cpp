// Reading protocol values straight from their text gives exactly the objects the JSON
// reader and the value conversion give: same kinds (an integer is no real), same contents,
// the same nulls for malformed forms.
#include "platform/sim/wire_text.h"

#include <gtest/gtest.h>

#include "common/json.h"
#include "platform/sim/wire_values.h"

namespace {

using common::Json;

// The object in the protocol's text form, numbers written as their kind ("1" or "1.0").
std::string shown(computer::ffi::CfRef value) {
    return common::to_json(platform::sim::cf_to_wire(value));
}

TEST(WireText, MakesWhatTheReaderAndConversionMake) {
    const char* const cases[] = {
        // What the window list carries.
        R"({"array":[{"dict":{"kCGWindowAlpha":1.0,"kCGWindowBounds":{"dict":{"Height":480.0,)"
        R"("Width":640.0,"X":-0.5,"Y":30.0}},"kCGWindowIsOnscreen":true,"kCGWindowLayer":0,)"
        R"("kCGWindowName":"Doc","kCGWindowNumber":1249,"kCGWindowOwnerPID":749}}]})",
        R"({"array":[]})",
        R"({"dict":{}})",
        R"( { "array" : [ 1 , { "dict" : { "a" : [ ] , "b" : null } } , false ] } )",
        // Strings and keys with escapes, and text beyond ASCII.
        R"({"dict":{"tab\tkey":"line\nbreak \"q\" \\ \u00e9\ud83d\ude00","plain":"é☃"}})",
        R"("just a string")",
        R"("esc\/aped")",
        // Numbers of every kind the reader tells apart.
        R"({"array":[0,7,123456789012345678,1234567890123456789,9223372036854775807,)"
        R"(9223372036854775808,18446744073709551615,18446744073709551616,-0,-5,)"
        R"(-9223372036854775808,-9223372036854775809,1.0,1e2,1E2,2.5e-7,-0.0,1e300,1e-400]})",
        "42",
        "-3",
        "true",
        "null",
        // Repeated keys keep the last value; a repeated tag is one member.
        R"({"dict":{"a":1,"b":2,"a":3}})",
        R"({"array":[1],"array":[2,3]})",
        R"({"dict":{"a":1},"dict":{"b":"x"}})",
        // Forms that are no value of the protocol become null, also deep inside.
        R"({"array":[{},{"array":5},{"dict":[1]},{"array":[1],"dict":{}},{"other":1},[1,2]]})",
        R"({"dict":{"x":{"array":[1]},"y":{"array":[1],"extra":2}}})",
        R"({"arr\u0061y":[1,2]})",
        R"([{"array":[1]},2])",
        // The small tagged kinds.
        (R"({"array":[{"element":[501,7]},{"element":[0,0]},{"point":[1.5,2]},{"size":[3,4]},)"
         R"({"range":[1,2]},{"rect":[1,2,3,4]},{"rect":[1,2,"x",4]},{"axerror":-25205}]})"),
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        auto parsed = common::parse_json(text);
        ASSERT_TRUE(parsed) << parsed.error().render();
        computer::ffi::Cf expected = platform::sim::cf_from_wire(*parsed);
        computer::ffi::Cf read = platform::sim::cf_from_wire_text(text);
        EXPECT_EQ(shown(read.get()), shown(expected.get()));
        EXPECT_EQ(static_cast<bool>(read), static_cast<bool>(expected));
    }
}

}  // namespace
