// The helper's JSON reader and compact writer.
//
// The reader accepts exactly one JSON text (white space around it allowed) and reports the
// first syntax error as "{message} at line {line} column {column}", with the messages and
// positions callers of the wire protocol know: columns count bytes from 1, the line is the
// 1-based line within the text. Nesting is limited to 127 levels of arrays and objects.
// Numbers are kept as unsigned or signed 64-bit integers when they are whole and fit, else as
// correctly rounded doubles; duplicate keys keep the last value.
//
// The writer emits compact JSON: no spaces, keys in ascending byte order, only `"`, `\` and
// U+0000..U+001F escaped, doubles in their shortest round-trip form with ".0" for whole
// values and exponent form from 1e16 up and below 1e-5 ("1e16", "1.5e-7").
//
// Both are reentrant and keep no state between calls.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/json_fwd.h"

namespace common {

struct JsonSyntaxError {
    std::string message;  // e.g. "expected `,` or `}`"
    std::size_t line = 1;
    std::size_t column = 0;

    // "{message} at line {line} column {column}"
    std::string render() const;
};

// REQUIRES: `text` is valid UTF-8 (the request reader checks this before parsing).
std::expected<Json, JsonSyntaxError> parse_json(std::string_view text);

// As `parse_json`, for bytes of unknown encoding (files): a string holding bytes that are
// not UTF-8 is "invalid unicode code point".
std::expected<Json, JsonSyntaxError> parse_json_bytes(std::string_view bytes);

// A JSON text checked as `parse_json` checks it, with the top-level object's members as
// their keys and the raw text of their values (in text order, duplicates kept). Nothing else
// is built, so a caller that needs a few members pays only for those: each value text parses
// with `parse_json` without error.
struct JsonObjectIndex {
    bool is_object = false;
    std::vector<std::pair<std::string, std::string_view>> members;

    // The value text of the last member named `key`, or null.
    const std::string_view* find(std::string_view key) const;
};

// REQUIRES: valid UTF-8. The index's spans point into `text`.
std::expected<JsonObjectIndex, JsonSyntaxError> index_json_object(std::string_view text);

// As `index_json_object`, for a top-level array: the raw text of each item, in order.
struct JsonArrayIndex {
    bool is_array = false;
    std::vector<std::string_view> items;
};

// REQUIRES: valid UTF-8. The index's spans point into `text`.
std::expected<JsonArrayIndex, JsonSyntaxError> index_json_array(std::string_view text);

// A JSON text checked as `parse_json` checks it, with the raw text of every value in it,
// nested. Nothing else is built, so a caller that copies parts of a large document into
// another reads it once: each value text parses with `parse_json` without error.
struct JsonTextTree {
    struct Node {
        std::string_view text;  // the value's raw text
        std::string key;        // the key of an object's member, decoded; else empty
        std::size_t size = 1;   // this node and the nodes inside it, which follow it

        bool is_object() const { return text.front() == '{'; }
        bool is_array() const { return text.front() == '['; }
        bool is_string() const { return text.front() == '"'; }
    };

    // In text order, each value before what it holds; the first is the whole text's value.
    std::vector<Node> nodes;

    const Node& root() const { return nodes.front(); }
    // The items of an array or the members of an object, in text order; none for the rest.
    std::vector<const Node*> children(const Node& node) const;
    // The last member named `key` of an object, as a parsed value keeps it; null when there
    // is none or `object` is not an object.
    const Node* member(const Node& object, std::string_view key) const;
};

// REQUIRES: valid UTF-8. The tree's spans point into `text`.
std::expected<JsonTextTree, JsonSyntaxError> index_json_tree(std::string_view text);

// Appends the compact text of `value` to `out`.
void write_json(std::string& out, const Json& value);
std::string to_json(const Json& value);

// Appends `text` as a JSON string literal, quotes included.
void write_json_string(std::string& out, std::string_view text);

// Appends the JSON form of a double (see above). NaN and infinities, which JSON cannot
// carry, are written as null.
void write_json_double(std::string& out, double value);

}  // namespace common
