#include "platform/sim/wire_text.h"

#include <charconv>

#include "common/json.h"
#include "platform/sim/cf_object.h"
#include "platform/sim/wire_values.h"

namespace platform::sim {

namespace {

// Reads a checked JSON text. The bulk of a large answer (arrays, dictionaries, strings
// without escapes, small whole numbers, booleans) is made here directly; every other value
// (other numbers, escaped strings, the small tagged kinds, any unusual form) goes through the
// JSON reader and `cf_from_wire`, so the result is always theirs.
class WireTextReader {
  public:
    explicit WireTextReader(std::string_view text) : text_(text) {}

    Cf value() {
        skip_space();
        const std::size_t start = pos_;
        switch (peek()) {
            case '"':
                if (std::optional<std::string_view> plain = plain_string())
                    return make_object<CfString>(std::string(*plain));
                break;
            case '{':
                if (std::optional<Cf> made = array_or_dictionary()) return std::move(*made);
                pos_ = start;
                break;
            case 't':
                pos_ += 4;
                return computer::ffi::make_cf_bool(true);
            case 'f':
                pos_ += 5;
                return computer::ffi::make_cf_bool(false);
            case 'n':
                pos_ += 4;
                return {};
            default:
                if (std::optional<Cf> number = plain_number()) return std::move(*number);
                break;
        }
        skip_value();
        return by_json_reader(text_.substr(start, pos_ - start));
    }

  private:
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    void skip_space() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    static Cf by_json_reader(std::string_view value) {
        auto parsed = common::parse_json(value);
        return parsed ? cf_from_wire(*parsed) : Cf{};
    }

    // The first quote or backslash at or after `from`, or the end.
    std::size_t quote_or_backslash(std::size_t from) const {
        while (from < text_.size() && text_[from] != '"' && text_[from] != '\\') ++from;
        return from;
    }

    // At a string: its content when it has no escapes (then read past it), else nothing.
    std::optional<std::string_view> plain_string() {
        std::size_t end = quote_or_backslash(pos_ + 1);
        if (end >= text_.size() || text_[end] != '"') return std::nullopt;
        std::string_view content = text_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        return content;
    }

    // At a string: its content, escapes resolved.
    std::string any_string() {
        if (std::optional<std::string_view> plain = plain_string()) return std::string(*plain);
        const std::size_t start = pos_;
        skip_value();
        auto parsed = common::parse_json(text_.substr(start, pos_ - start));
        return parsed && parsed->is_string() ? parsed->get<std::string>() : std::string();
    }

    // At a number: the object the JSON reader and conversion make of it, for the common
    // forms: up to 18 digits alone (an integer of the signed range) and anything with a
    // fraction or exponent that converts without range error (the reader converts the same
    // text the same way). Then read past it; else nothing.
    std::optional<Cf> plain_number() {
        std::size_t end = pos_;
        bool whole = true;
        for (; end < text_.size(); ++end) {
            const char c = text_[end];
            if (c == '.' || c == 'e' || c == 'E') {
                whole = false;
            } else if (!(c >= '0' && c <= '9') && !(c == '-' || c == '+')) {
                break;
            }
        }
        if (end == pos_) return std::nullopt;  // not a number (a bare array)
        const char* first = text_.data() + pos_;
        const char* last = text_.data() + end;
        if (whole) {
            // Negative integers keep to the reader: "-0" is a real there.
            std::int64_t value = 0;
            if (*first == '-' || end - pos_ > 18) return std::nullopt;
            auto [ptr, ec] = std::from_chars(first, last, value);
            if (ec != std::errc() || ptr != last) return std::nullopt;
            pos_ = end;
            return make_object<CfInteger>(value);
        }
        double value = 0;
        auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || ptr != last) return std::nullopt;
        pos_ = end;
        return make_object<CfReal>(value);
    }

    // At an object: {"array": [...]} or {"dict": {...}} with that one member, read past it;
    // nothing for any other object (the position is then left anywhere inside it).
    std::optional<Cf> array_or_dictionary() {
        ++pos_;
        skip_space();
        if (peek() != '"') return std::nullopt;
        std::optional<std::string_view> tag = plain_string();
        if (!tag) return std::nullopt;
        skip_space();
        ++pos_;  // the ':'
        skip_space();
        Cf made;
        if (*tag == "array" && peek() == '[') {
            made = make_object<CfArray>(items());
        } else if (*tag == "dict" && peek() == '{') {
            made = make_object<CfDictionary>(entries());
        } else {
            return std::nullopt;
        }
        skip_space();
        // A second member (even a repeated tag) makes another value: leave it to the reader.
        if (peek() != '}') return std::nullopt;
        ++pos_;
        return made;
    }

    std::vector<Cf> items() {
        std::vector<Cf> out;
        ++pos_;  // the '['
        skip_space();
        if (peek() == ']') {
            ++pos_;
            return out;
        }
        for (;;) {
            out.push_back(value());
            skip_space();
            if (text_[pos_++] == ']') return out;  // else the ','
        }
    }

    std::map<std::string, Cf, std::less<>> entries() {
        std::map<std::string, Cf, std::less<>> out;
        ++pos_;  // the '{'
        skip_space();
        if (peek() == '}') {
            ++pos_;
            return out;
        }
        for (;;) {
            skip_space();
            std::string key = any_string();
            skip_space();
            ++pos_;  // the ':'
            // A repeated key keeps its last value, as in a parsed object.
            out.insert_or_assign(std::move(key), value());
            skip_space();
            if (text_[pos_++] == '}') return out;  // else the ','
        }
    }

    // Reads past one value.
    void skip_value() {
        skip_space();
        if (peek() == '"') return skip_string();
        if (peek() != '{' && peek() != '[') {
            // A number or a literal runs to the next delimiter.
            while (pos_ < text_.size() &&
                   std::string_view(",]} \t\n\r").find(text_[pos_]) == std::string_view::npos)
                ++pos_;
            return;
        }
        int depth = 0;
        do {
            const char c = text_[pos_];
            if (c == '"') {
                skip_string();
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') --depth;
            ++pos_;
        } while (depth > 0 && pos_ < text_.size());
    }

    void skip_string() {
        std::size_t at = pos_ + 1;
        for (;;) {
            at = quote_or_backslash(at);
            if (at >= text_.size()) {
                pos_ = text_.size();
                return;
            }
            if (text_[at] == '"') {
                pos_ = at + 1;
                return;
            }
            at += 2;  // an escape: the backslash and the character after it
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

Cf cf_from_wire_text(std::string_view text) {
    return WireTextReader(text).value();
}

}  // namespace platform::sim
