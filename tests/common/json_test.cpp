/*
 * Pins down the JSON reader, the text indexes and the writer by exact output. Reader tests feed
 * text to parse_json and compare what to_json writes back, or the rendered error with its line and
 * column. The index and tree tests expect raw slices of the text, and the same errors parse_json
 * gives. The writer tests set doubles against a second, plain implementation and read them back
 * bit for bit, then append many pieces to one string. Random values come from a fixed seed, so a
 * failure repeats on the next run.
 */
#include "common/json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/shortest_decimal.h"
#include "common/utf8.h"

namespace {

using common::Json;
using common::parse_json;
using common::to_json;

// Gives the rendered error, or "ok: " and the value written back when the text is accepted, so a
// test that expects a refusal shows what was read instead.
std::string error_of(std::string_view text) {
    auto parsed = parse_json(text);
    return parsed ? "ok: " + to_json(*parsed) : parsed.error().render();
}

// Only the opening brackets: callers add the closing ones where the text has to be complete.
std::string nested(int levels, char open) {
    return std::string(static_cast<std::size_t>(levels), open);
}

TEST(JsonReader, AcceptsNestingUpTo127Levels) {
    std::string arrays = nested(127, '[') + std::string(127, ']');
    EXPECT_TRUE(parse_json(arrays).has_value());

    // The innermost [] counts as a level too, so 126 objects around it make 127.
    std::string objects;
    for (int i = 0; i < 126; ++i) objects += "{\"a\":";
    objects += "[]" + std::string(126, '}');
    EXPECT_TRUE(parse_json(objects).has_value());
}

TEST(JsonReader, RefusesThe128thLevelAtItsBracket) {
    EXPECT_EQ(error_of(nested(128, '[') + std::string(128, ']')),
              "recursion limit exceeded at line 1 column 128");
    // Even when the text would fail later anyway, and for very deep input without any stack
    // trouble.
    EXPECT_EQ(error_of(nested(100000, '[')), "recursion limit exceeded at line 1 column 128");
    // Each level is the 5 bytes {"a": and so 127 levels take 635 bytes, which puts the brace of
    // level 128 at column 636.
    std::string deep_objects;
    for (int i = 0; i < 100000; ++i) deep_objects += "{\"a\":";
    EXPECT_EQ(error_of(deep_objects), "recursion limit exceeded at line 1 column 636");
}

TEST(JsonReader, ReportsPositionsInBytesAndLines) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"\"\xC3\xA9\" x", "trailing characters at line 1 column 6"},
        {"[\"\xF0\x9F\x98\x80\",]", "trailing comma at line 1 column 9"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {"[tru]", "expected ident at line 1 column 5"},
        {"[1,\n2,\n x]", "expected value at line 3 column 2"},
        {std::string("\"a\0b\"", 5),
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {std::string("\0", 1), "expected value at line 1 column 1"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"[1.]", "invalid number at line 1 column 4"},
        {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
        {"[\"\\u12\"]", "invalid escape at line 1 column 7"},
        {"1e400", "number out of range at line 1 column 5"},
        {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
        {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 2}", "expected `,` or `}` at line 1 column 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(error_of(c.text), c.expected);
    }
}

TEST(JsonReader, KeepsNumbersAsTheSameNumbers) {
    struct Case {
        std::string text, written;
    };
    // Integers stay exact from -2^63 up to 2^64-1; one step beyond either end they become doubles
    // and are written as such. Minus zero keeps its sign by being a double. A number too small for
    // a double becomes zero, one too large is an error, and a zero stays zero whatever its
    // exponent.
    const Case cases[] = {
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"18446744073709551616", "1.8446744073709552e19"},
        {"-9223372036854775809", "-9.223372036854776e18"},
        {"-0", "-0.0"},
        {"1E+2", "100.0"},
        {"1e15", "1000000000000000.0"},
        {"1e16", "1e16"},
        {"0.00001", "0.00001"},
        {"0.000001", "1e-6"},
        {"1.5e300", "1.5e300"},
        {"1e-400", "0.0"},
        {"-1e-400", "-0.0"},
        {"0.1", "0.1"},
        {"123456789012345678901234567890", "1.2345678901234568e29"},
        {"18446744073709551615.9", "1.8446744073709552e19"},
        {"1e99999999999", "number out of range at line 1 column 12"},
        {"0e99999999999", "0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_json(c.text);
        EXPECT_EQ(parsed ? to_json(*parsed) : parsed.error().render(), c.written);
    }
}

TEST(JsonReader, DuplicateKeysKeepTheLastValue) {
    auto parsed = parse_json(R"({"op":"tool","op":"x","id":1})");
    ASSERT_TRUE(parsed);
    // Members are written in key order, so id comes before op although it was read last.
    EXPECT_EQ(to_json(*parsed), R"({"id":1,"op":"x"})");
}

TEST(JsonReader, ChecksUtf8OnlyWhenAskedTo) {
    // Columns count bytes here as well: the bracket, the quote and the a come first, so the bad
    // byte is column 4.
    EXPECT_EQ(common::parse_json_bytes("[\"a\xFF\"]").error().render(),
              "invalid unicode code point at line 1 column 4");
    EXPECT_TRUE(common::parse_json_bytes("[\"\xC3\xA9\"]").has_value());
}

// The indexes hand out each top-level member's or item's own text, white space trimmed,
// after checking the whole text exactly as the reader does.
TEST(JsonIndex, KeepsTheTextOfEachTopLevelValue) {
    auto object = common::index_json_object(R"( { "a" : [1, {"b":2}] , "\u0061" :"x\"y" } )");
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->is_object);
    using Member = std::pair<std::string, std::string_view>;
    // Keys come decoded, but values stay as written, with their inner spaces and escapes. Both
    // members with the same key are kept, in the order of the text; it is find that picks the
    // last.
    EXPECT_EQ(object->members, (std::vector<Member>{{"a", R"([1, {"b":2}])"}, {"a", R"("x\"y")"}}));
    EXPECT_EQ(*object->find("a"), R"("x\"y")");  // the last of a repeated key

    // The last item is a string that holds a bracket, which must not be taken for the end of the
    // array.
    auto array = common::index_json_array(" [ null ,\t-0.5e3,[[]], {\"a\":[1,2]},\"]\" ] ");
    ASSERT_TRUE(array);
    EXPECT_TRUE(array->is_array);
    EXPECT_EQ(array->items, (std::vector<std::string_view>{"null", "-0.5e3", "[[]]",
                                                           R"({"a":[1,2]})", R"("]")"}));
    ASSERT_TRUE(common::index_json_array("[]"));
    EXPECT_TRUE(common::index_json_array("[]")->items.empty());

    // Another shape is no index, yet it is checked all the same.
    EXPECT_FALSE(common::index_json_array(R"({"a":1})")->is_array);
    // The call succeeds although the shape is wrong, so callers have to look at is_object or
    // is_array and not only at the result.
    EXPECT_FALSE(common::index_json_object("[1]")->is_object);
    EXPECT_EQ(common::index_json_array("[1,]").error().render(),
              "trailing comma at line 1 column 4");
    EXPECT_EQ(common::index_json_array("[1] 2").error().render(),
              "trailing characters at line 1 column 5");
    EXPECT_EQ(common::index_json_array(nested(128, '[')).error().render(),
              "recursion limit exceeded at line 1 column 128");
}

// The tree hands out every value's own text, nested, each before what it holds, after
// checking the whole text exactly as the reader does.
TEST(JsonTextTree, KeepsTheTextOfEveryValueNested) {
    const std::string_view text = R"( {"a" : [1, {"b":"x\"y"}], "\u0061":{"c":null}, "s":"t"} )";
    auto tree = common::index_json_tree(text);
    ASSERT_TRUE(tree);
    using Node = std::pair<std::string, std::string_view>;
    std::vector<Node> nodes;
    for (const auto& node : tree->nodes) nodes.emplace_back(node.key, node.text);
    // The root and array items have an empty key. The root's text is the whole input without the
    // white space around it, and both members named a have their own node, each followed at once
    // by its contents.
    EXPECT_EQ(nodes, (std::vector<Node>{{"", common::trim(text)},
                                        {"a", R"([1, {"b":"x\"y"}])"},
                                        {"", "1"},
                                        {"", R"({"b":"x\"y"})"},
                                        {"b", R"("x\"y")"},
                                        {"a", R"({"c":null})"},
                                        {"c", "null"},
                                        {"s", R"("t")"}}));

    const auto& root = tree->root();
    std::vector<std::string_view> members;
    // Only direct children are listed: three of the eight nodes, with the contents of the first a
    // skipped on the way to the second.
    for (const auto* member : tree->children(root)) members.push_back(member->text);
    EXPECT_EQ(members,
              (std::vector<std::string_view>{R"([1, {"b":"x\"y"}])", R"({"c":null})", R"("t")"}));
    ASSERT_NE(tree->member(root, "a"), nullptr);
    EXPECT_EQ(tree->member(root, "a")->text, R"({"c":null})");  // the last of a repeated key
    EXPECT_EQ(tree->member(root, "b"), nullptr);                // not a member of this object
    const auto* array = tree->children(root).front();
    EXPECT_EQ(tree->children(*array).size(), 2u);
    EXPECT_EQ(tree->member(*array, "b"), nullptr);  // an array has no members
    EXPECT_TRUE(tree->children(*tree->member(root, "s")).empty());

    ASSERT_TRUE(common::index_json_tree(" 7 "));
    EXPECT_EQ(common::index_json_tree(" 7 ")->nodes.size(), 1u);
    EXPECT_EQ(common::index_json_tree(" 7 ")->root().text, "7");
}

// What is checked without building a value (the tree, the indexes) fails as the reader
// fails, at the same place, however deep.
TEST(JsonTextTree, RefusesWhatTheReaderRefusesAtTheSamePlace) {
    // Each value but the last breaks a different rule of strings, separators, numbers or depth.
    // The last one is valid, so that agreement on success is checked too.
    const std::string values[] = {
        std::string("\"a\0b\"", 5),
        "\"\\u12\"",
        "\"\\x\"",
        "\"\\ud800x\"",
        "\"\\udc00\"",
        "\"abc",
        "[1,]",
        "{\"a\" 1}",
        "{1:2}",
        "1.",
        "tru",
        "01",
        "1e400",
        nested(128, '['),
        "\"\\ud83d\\ude00 caf\\u00e9 \\\" \\\\ \\/ \\b\\f\\n\\r\\t\"",  // and what it accepts
    };
    for (const std::string& value : values) {
        // Every value is tried bare, inside an array in an object and inside an object in an
        // array. The wrapping moves the column and can change the error: an unterminated string
        // swallows the closing brackets.
        for (const std::string& text :
             {value, "{\"k\":[" + value + "]}", "[{\"k\":" + value + "}]"}) {
            SCOPED_TRACE(text);
            auto tree = common::index_json_tree(text);
            EXPECT_EQ(tree ? "ok" : tree.error().render(),
                      parse_json(text) ? "ok" : parse_json(text).error().render());
            // For a bare value or an outer array this is not an object, yet the outcome has to
            // match the reader's all the same.
            auto object = common::index_json_object(text);
            EXPECT_EQ(object ? "ok" : object.error().render(),
                      parse_json(text) ? "ok" : parse_json(text).error().render());
        }
    }
}

// Long string content is scanned in blocks: a quote, a backslash or a control character at
// any place of a block ends the run there, and every other byte (DEL, UTF-8) does not.
TEST(JsonReader, FindsEveryStopInLongStrings) {
    // Lengths from 0 to 99 move the stop through every offset of a block up to that size, and past
    // the end of shorter ones.
    for (std::size_t at = 0; at < 100; ++at) {
        SCOPED_TRACE(at);
        const std::string before(at, 'a'), after(70, 'b');
        auto strings = parse_json("[\"" + before + "\",\"" + after + "\"]");
        ASSERT_TRUE(strings);
        EXPECT_EQ(*strings, Json::array({before, after}));
        // The opening quote, the run and the closing quote take at + 2 bytes, so the first
        // trailing b is at column at + 3.
        EXPECT_EQ(error_of("\"" + before + "\"" + after),
                  "trailing characters at line 1 column " + std::to_string(at + 3));
        // The 70 bytes after the escape make the scan start again from a place that depends on the
        // length before it.
        auto escaped = parse_json("\"" + before + "\\n" + after + "\"");
        ASSERT_TRUE(escaped);
        EXPECT_EQ(*escaped, before + "\n" + after);
        EXPECT_EQ(error_of("\"" + before + "\x1f" + after + "\""),
                  "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
                  "column " +
                      std::to_string(at + 2));
        // None of these bytes may end the run: DEL lies above the control characters, and the
        // bytes of UTF-8 sequences are all 0x80 or more.
        const std::string plain = before + "\x7f\xC3\xA9\xE2\x82\xAC~ " + after;
        auto read = parse_json("\"" + plain + "\"");
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, plain);
    }
}

TEST(JsonWriter, EscapesOnlyWhatJsonRequires) {
    Json value = std::string("q\" b\\ \b\f\n\r\t \x01\x1f \x7f \xE2\x80\xA8 /");
    EXPECT_EQ(to_json(value), "\"q\\\" b\\\\ \\b\\f\\n\\r\\t \\u0001\\u001f \x7f \xE2\x80\xA8 /\"");
}

TEST(JsonWriter, SortsKeysByBytesAndWritesCompactly) {
    auto parsed = parse_json(R"({ "b" : 1, "a" : [ true, null, 2.0 ], "_":{}, "B":"", "é":[]})");
    ASSERT_TRUE(parsed);
    // Byte order puts B (0x42) before _ (0x5F), then a, b and last the key that starts with 0xC3.
    // The 2.0 stays a double and keeps its fraction.
    EXPECT_EQ(to_json(*parsed),
              "{\"B\":\"\",\"_\":{},\"a\":[true,null,2.0],\"b\":1,\"\xC3\xA9\":[]}");
}

// The header's rule for doubles, spelled out plainly on the shortest digits.
std::string plain_double_text(double value) {
    // The value is 0.DIGITS times ten to the power of point, so 123.25 has the digits 12325 and
    // point 3.
    common::ShortestDecimal d = common::shortest_decimal(value);
    const int length = static_cast<int>(d.digits.size());
    std::string text = d.negative ? "-" : "";
    // Whole numbers below 1e16 are filled up with zeros: 100 has the digit 1 and point 3, which
    // gives 100.0.
    if (d.point >= length && d.point <= 16) {
        text += d.digits + std::string(static_cast<std::size_t>(d.point - length), '0') + ".0";
    } else if (d.point > 0 && d.point <= 16) {
        text += d.digits.substr(0, static_cast<std::size_t>(d.point)) + "." +
                d.digits.substr(static_cast<std::size_t>(d.point));
    } else if (d.point > -5 && d.point <= 0) {
        // Small values down to 1e-5 stay plain: that one has point -4, so four zeros go before its
        // digit, giving 0.00001. At 1e-6 the point is -5 and the exponent form takes over.
        text += "0." + std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
    } else {
        text += d.digits.substr(0, 1);
        if (length > 1) text += "." + d.digits.substr(1);
        // One digit moves in front of the point, so the exponent is one less than point: 1e16 has
        // point 17.
        text += "e" + std::to_string(d.point - 1);
    }
    return text;
}

TEST(JsonWriter, DoublesFollowTheRuleAndReadBackExactly) {
    std::mt19937_64 random(20240611);
    // Signed zeros, the smallest and largest doubles, and values on both sides of 1e16 and 1e-5,
    // where the written form changes.
    std::vector<double> values = {0.0,    -0.0, 1.0,     0.5,       1e15,   9.999999999999998e15,
                                  1e16,   1e-5, 9.9e-6,  1e-6,      5e-324, 1.7976931348623157e308,
                                  123.25, 1e21, -1e-300, 0.1 + 0.2, 2.5e-5, 4503599627370497.0};
    for (int i = 0; i < 20000; ++i) {
        double value;
        std::uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        // NaN and the infinities are left out because they are written as null, which does not
        // read back as a number.
        if (std::isfinite(value)) values.push_back(value);
        // Numbers of everyday sizes too: random bits are mostly huge or tiny.
        values.push_back(static_cast<double>(random() % 100000000) / std::pow(10.0, random() % 12));
    }
    for (double value : values) {
        std::string written;
        common::write_json_double(written, value);
        ASSERT_EQ(written, plain_double_text(value)) << value;
        auto parsed = parse_json(written);
        // Whole values must come back as floating point as well, which the written .0 ensures.
        ASSERT_TRUE(parsed && parsed->is_number_float()) << written;
        // Bits are compared because == would take -0.0 for 0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed->get<double>()),
                  std::bit_cast<std::uint64_t>(value))
            << written;
    }
    // Neither value has a JSON form, so each becomes null, added after what the string already
    // held.
    std::string appended = "[";
    common::write_json_double(appended, std::nan(""));
    common::write_json_double(appended, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(appended, "[nullnull");
}

// Many small pieces appended to the same string, as the desktop writes its window list: the
// text is exactly the pieces, whatever the string held and however often it grew.
TEST(JsonWriter, AppendsToWhatTheStringHolds) {
    std::string out(1000, 'x');
    std::string expected = out;
    for (int i = 0; i < 3000; ++i) {
        common::write_json_double(out, i + 0.5);
        // The run of newlines changes from 0 to 39 and each takes two bytes when escaped, so the
        // string runs out of room at different points of a write.
        common::write_json_string(out, std::string(static_cast<std::size_t>(i % 40), '\n'));
        common::write_json(out, Json::array({i, "a\"b"}));
        // The quote at the end opens the string written next, and the piece after the loop closes
        // it. For i = 1 the whole addition is 1.5"\n"[1,"a\"b"] with the newline escaped.
        expected += std::to_string(i) + ".5\"";
        for (int k = 0; k < i % 40; ++k) expected += "\\n";
        expected += "\"[" + std::to_string(i) + ",\"a\\\"b\"]";
    }
    EXPECT_EQ(out, expected);
}

TEST(JsonRoundTrip, OneMegabyteDocumentSurvivesUnchanged) {
    // The text is built just as the writer would put it, compact, with keys in byte order and
    // shortest decimals, since any other form would not come back unchanged.
    std::string text = "{\"items\":[";
    // The size of the text ends the loop, not i, which only numbers the elements.
    for (int i = 0; text.size() < (1 << 20); ++i) {
        if (i) text += ",";
        text += "{\"id\":" + std::to_string(i) + ",\"name\":\"element \\\"" + std::to_string(i) +
                "\\\" \xE6\x97\xA5\",\"x\":" + std::to_string(i) + ".5}";
    }
    text += "]}";
    auto parsed = parse_json(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(to_json(*parsed), text);
}

}  // namespace
