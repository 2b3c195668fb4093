// The property-list reader as the desktop's tools see it (JSON values); the helper's form of
// the same reader is checked in tests/platform/sim/cf_test.cpp.
#include "sim/plist_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace sim {
namespace {

using common::Json;

// The identifier string mixes the kinds of escape: &amp; becomes &, &#x41; (hexadecimal) becomes
// A, &#66; (decimal) becomes B, and the unknown &bogus; stays as written.
TEST(PlistReaderJson, ReadsEveryValueKind) {
    std::optional<Json> plist = read_plist_json(R"(<?xml version="1.0"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "x">
<plist version="1.0"><dict>
  <!-- a comment -->
  <key>CFBundleIdentifier</key><string>com.example.a&amp;b&#x41;&#66;&bogus;</string>
  <key>Count</key><integer>-3</integer>
  <key>Ratio</key><real>0.25</real>
  <key>Flag</key><true/>
  <key>Off</key><false></false>
  <key>Empty</key><string/>
  <key>When</key><date>2024-01-02T03:04:05Z</date>
  <key>Blob</key><data>AAEC</data>
  <key>List</key><array><string>x</string><array/><dict/></array>
  <key>Count</key><integer>4</integer>
</dict></plist>)");
    ASSERT_TRUE(plist);
    // Keys sorted, the repeated "Count" keeping its last value, data read as an empty string.
    EXPECT_EQ(common::to_json(*plist),
              R"({"Blob":"","CFBundleIdentifier":"com.example.a&bAB&bogus;","Count":4,)"
              R"("Empty":"","Flag":true,"List":["x",[],{}],"Off":false,"Ratio":0.25,)"
              R"("When":"2024-01-02T03:04:05Z"})");
    // An <integer> must arrive as an integer and a <real> as a floating-point number, not merely
    // as equal values.
    EXPECT_TRUE((*plist)["Count"].is_number_integer());
    EXPECT_TRUE((*plist)["Ratio"].is_number_float());
}

// Each text breaks one rule, among them a missing plist root, a key without a value, a value where
// a key belongs, characters left over after a number, an unknown element and a missing end tag.
// The reader answers with an empty optional, not a partial result.
TEST(PlistReaderJson, RefusesTextThatIsNoPropertyList) {
    // 65 arrays, one more than the limit, and properly closed, so that depth is the one reason to
    // refuse them.
    std::string deep = "<plist>";
    for (int i = 0; i < 65; ++i) deep += "<array>";
    for (int i = 0; i < 65; ++i) deep += "</array>";
    deep += "</plist>";
    for (const std::string& broken : {
             std::string(""),
             std::string("<dict></dict>"),
             std::string("<plist><dict><key>a</key></dict></plist>"),
             std::string("<plist><dict><key>a</key><string>x</dict></plist>"),
             std::string("<plist><dict><string>a</string><true/></dict></plist>"),
             std::string("<plist><integer>1x</integer></plist>"),
             std::string("<plist><integer/></plist>"),
             std::string("<plist><real>1.5.2</real></plist>"),
             std::string("<plist><null/></plist>"),
             std::string("<plist><string>open</plist>"),
             std::string("<plist><true/>"),
             deep,
         }) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(read_plist_json(broken));
    }
}

// The accepted side of the depth limit: 64 nested arrays pass, and the plist element around them
// does not count as a level. Together with the 65 arrays refused above, this pins the limit
// exactly.
TEST(PlistReaderJson, NestsUpTo64Levels) {
    std::string text = "<plist>";
    for (int i = 0; i < 64; ++i) text += "<array>";
    for (int i = 0; i < 64; ++i) text += "</array>";
    text += "</plist>";
    EXPECT_TRUE(read_plist_json(text));
}

}  // namespace
}  // namespace sim
