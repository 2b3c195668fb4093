#include "platform/sim/wire_text.h"

#include <charconv>
#include <cstring>
#include <iterator>

#include "common/json.h"
#include "platform/portable/cf_object.h"
#include "platform/sim/wire_values.h"

namespace platform::sim {

using namespace platform::portable;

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
        if (from >= text_.size()) return text_.size();
        const char* begin = text_.data() + from;
        const char* end = text_.data() + text_.size();
        const void* quote = std::memchr(begin, '"', static_cast<std::size_t>(end - begin));
        const char* until = quote ? static_cast<const char*>(quote) : end;
        const void* backslash = std::memchr(begin, '\\', static_cast<std::size_t>(until - begin));
        const char* first = backslash ? static_cast<const char*>(backslash) : until;
        return static_cast<std::size_t>(first - text_.data());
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
        return members<Cf>(item_scratch_, ']', [this] { return value(); });
    }

    CfEntries entries() {
        return members<std::pair<std::string, Cf>>(entry_scratch_, '}', [this] {
            std::string key = any_string();
            skip_space();
            ++pos_;  // the ':'
            // A repeated key keeps its last value (the dictionary sees to it), as in a
            // parsed object.
            return std::pair<std::string, Cf>(std::move(key), value());
        });
    }

    // Reads the members of an array or object (`read_one` each, up to `close`). They are
    // gathered in the scratch list of this nesting level and then moved into a list of their
    // exact size: growing a fresh list member by member cost more than making the members.
    template <typename T, typename ReadOne>
    std::vector<T> members(std::vector<std::vector<T>>& scratch, char close, ReadOne read_one) {
        const std::size_t level = depth_++;
        if (scratch.size() <= level) scratch.resize(level + 1);
        ++pos_;  // the opening bracket
        skip_space();
        if (peek() == close) {
            ++pos_;
        } else {
            for (;;) {
                skip_space();
                T one = read_one();  // may grow `scratch` for deeper levels
                scratch[level].push_back(std::move(one));
                skip_space();
                if (text_[pos_++] == close) break;  // else the ','
            }
        }
        --depth_;
        std::vector<T>& gathered = scratch[level];
        std::vector<T> out(std::make_move_iterator(gathered.begin()),
                           std::make_move_iterator(gathered.end()));
        gathered.clear();
        return out;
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
    std::size_t depth_ = 0;
    std::vector<std::vector<Cf>> item_scratch_;
    std::vector<CfEntries> entry_scratch_;
};

}  // namespace

Cf cf_from_wire_text(std::string_view text) {
    return WireTextReader(text).value();
}

}  // namespace platform::sim
