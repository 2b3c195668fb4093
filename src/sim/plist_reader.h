// Reading XML property lists (Info.plist): dictionaries, arrays, strings, integers, reals,
// booleans; dates are read as strings and data as empty strings.
//
// The reader checks the structure and hands each value to a builder, which makes it into its
// caller's own kind of value (the helper's platform objects, or JSON values), so no
// intermediate tree is built. Nesting deeper than 64 levels is refused. Pure; any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"

namespace sim {

// What a builder makes of each kind of value: `Value` is its kind of value.
template <typename B>
concept PlistBuilder = requires(B& b, std::string text, std::vector<typename B::Value> items,
                                std::vector<std::pair<std::string, typename B::Value>> entries) {
    { b.boolean(true) } -> std::same_as<typename B::Value>;
    { b.string(std::move(text)) } -> std::same_as<typename B::Value>;
    { b.integer(std::int64_t{0}) } -> std::same_as<typename B::Value>;
    { b.real(0.0) } -> std::same_as<typename B::Value>;
    { b.array(std::move(items)) } -> std::same_as<typename B::Value>;
    // Entries in the order written; a key may repeat.
    { b.dictionary(std::move(entries)) } -> std::same_as<typename B::Value>;
};

// The property list's top-level value; nothing when the text is not a property list.
template <PlistBuilder B>
std::optional<typename B::Value> read_plist(std::string_view xml, B& builder);

// The property list as JSON: dictionaries as objects (a repeated key keeps its last value),
// arrays, strings, numbers and booleans.
std::optional<common::Json> read_plist_json(std::string_view xml);

// --- the reader ---

// The XML of a property list, read piece by piece.
class PlistText {
  public:
    explicit PlistText(std::string_view text) : text_(text) {}

    // Passes over the XML declaration, the document type and the like ("<?...>", "<!...>").
    void skip_prolog();
    // Reads "<name ...>" or "<name/>", comments before it passed over; `empty` tells which.
    bool open_tag(std::string& name, bool* empty = nullptr);
    // Reads "</name>".
    bool close_tag(std::string_view name);
    // Reads "</name>" when it comes next; else reads nothing.
    bool close_tag_next(std::string_view name);
    // The text up to "</name>" with its entities replaced, and the closing tag.
    bool text_until_close(std::string_view name, std::string& out);

  private:
    void skip_space();

    std::string_view text_;
    std::size_t pos_ = 0;
};

// An <integer> or <real>'s text as a number; nothing unless all of it is one.
std::optional<std::int64_t> plist_integer(std::string_view text);
std::optional<double> plist_real(std::string_view text);

template <PlistBuilder B>
class PlistReader {
  public:
    using Value = typename B::Value;

    PlistReader(std::string_view text, B& builder) : text_(text), builder_(builder) {}

    std::optional<Value> document() {
        text_.skip_prolog();
        std::string tag;
        if (!text_.open_tag(tag) || tag != "plist") return std::nullopt;
        std::optional<Value> value = this->value();
        if (!value || !text_.close_tag("plist")) return std::nullopt;
        return value;
    }

  private:
    std::optional<Value> value() {
        if (++depth_ > 64) return std::nullopt;
        std::optional<Value> out = tagged_value();
        --depth_;
        return out;
    }

    std::optional<Value> tagged_value() {
        std::string tag;
        bool empty = false;
        if (!text_.open_tag(tag, &empty)) return std::nullopt;
        if (tag == "array") return empty ? builder_.array({}) : array();
        if (tag == "dict") return empty ? builder_.dictionary({}) : dictionary();
        return scalar(tag, empty);
    }

    std::optional<Value> scalar(const std::string& tag, bool empty) {
        if (tag == "true" || tag == "false") {
            if (!empty && !text_.close_tag(tag)) return std::nullopt;
            return builder_.boolean(tag == "true");
        }
        std::string text;
        if (tag == "string" || tag == "date" || tag == "data") {
            if (!empty && !text_.text_until_close(tag, text)) return std::nullopt;
            return builder_.string(tag == "data" ? std::string() : std::move(text));
        }
        if (tag != "integer" && tag != "real") return std::nullopt;
        if (empty || !text_.text_until_close(tag, text)) return std::nullopt;
        if (tag == "integer") {
            std::optional<std::int64_t> v = plist_integer(text);
            return v ? std::optional<Value>(builder_.integer(*v)) : std::nullopt;
        }
        std::optional<double> v = plist_real(text);
        return v ? std::optional<Value>(builder_.real(*v)) : std::nullopt;
    }

    std::optional<Value> array() {
        std::vector<Value> items;
        while (!text_.close_tag_next("array")) {
            std::optional<Value> item = value();
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
        return builder_.array(std::move(items));
    }

    std::optional<Value> dictionary() {
        std::vector<std::pair<std::string, Value>> entries;
        while (!text_.close_tag_next("dict")) {
            std::string key_tag;
            if (!text_.open_tag(key_tag) || key_tag != "key") return std::nullopt;
            std::string key;
            if (!text_.text_until_close("key", key)) return std::nullopt;
            std::optional<Value> item = value();
            if (!item) return std::nullopt;
            entries.emplace_back(std::move(key), std::move(*item));
        }
        return builder_.dictionary(std::move(entries));
    }

    PlistText text_;
    B& builder_;
    int depth_ = 0;
};

template <PlistBuilder B>
std::optional<typename B::Value> read_plist(std::string_view xml, B& builder) {
    return PlistReader<B>(xml, builder).document();
}

}  // namespace sim
