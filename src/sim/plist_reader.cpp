#include "sim/plist_reader.h"

#include <charconv>

#include "common/utf8.h"

namespace sim {

namespace {

// The text of an element with its entities ("&amp;", "&#x41;", ...) replaced; an unknown
// entity stays as it is and a character reference that is no character gives U+FFFD.
std::string unescape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            // Copy the plain run up to the next entity at once.
            std::size_t amp = raw.find('&', i);
            if (amp == std::string_view::npos) amp = raw.size();
            out.append(raw.substr(i, amp - i));
            i = amp - 1;
            continue;
        }
        std::size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos) {
            out += raw[i];
            continue;
        }
        std::string_view entity = raw.substr(i + 1, semi - i - 1);
        if (entity == "amp")
            out += '&';
        else if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (!entity.empty() && entity[0] == '#') {
            bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
            std::uint32_t code = 0;
            std::string_view digits = entity.substr(hex ? 2 : 1);
            auto [p, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (ec != std::errc() || p != digits.data() + digits.size() || code > 0x10FFFF ||
                (code >= 0xD800 && code < 0xE000))
                code = 0xFFFD;
            common::append_utf8(out, code);
        } else {
            out.append(raw.substr(i, semi - i + 1));
        }
        i = semi;
    }
    return out;
}

struct JsonBuilder {
    using Value = common::Json;

    Value boolean(bool value) { return value; }
    Value string(std::string text) { return text; }
    Value integer(std::int64_t value) { return value; }
    Value real(double value) { return value; }
    Value array(std::vector<Value> items) {
        Value out = Value::array();
        for (Value& item : items) out.push_back(std::move(item));
        return out;
    }
    Value dictionary(std::vector<std::pair<std::string, Value>> entries) {
        Value out = Value::object();
        for (auto& [key, item] : entries) out[key] = std::move(item);
        return out;
    }
};

}  // namespace

void PlistText::skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
        ++pos_;
}

void PlistText::skip_prolog() {
    for (;;) {
        skip_space();
        if (text_.substr(pos_, 2) == "<?" || text_.substr(pos_, 2) == "<!") {
            std::size_t end = text_.find('>', pos_);
            pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        } else {
            return;
        }
    }
}

bool PlistText::open_tag(std::string& name, bool* empty) {
    skip_space();
    while (text_.substr(pos_, 4) == "<!--") {
        std::size_t end = text_.find("-->", pos_);
        if (end == std::string_view::npos) return false;
        pos_ = end + 3;
        skip_space();
    }
    if (pos_ >= text_.size() || text_[pos_] != '<' || text_.substr(pos_, 2) == "</") return false;
    std::size_t end = text_.find('>', pos_);
    if (end == std::string_view::npos) return false;
    std::string_view inside = text_.substr(pos_ + 1, end - pos_ - 1);
    bool self_closing = !inside.empty() && inside.back() == '/';
    if (self_closing) inside.remove_suffix(1);
    std::size_t space = inside.find_first_of(" \t\r\n");
    name = std::string(inside.substr(0, space));
    if (empty) *empty = self_closing;
    pos_ = end + 1;
    return true;
}

bool PlistText::close_tag(std::string_view name) {
    skip_space();
    std::string expected = "</" + std::string(name) + ">";
    if (text_.substr(pos_, expected.size()) != expected) return false;
    pos_ += expected.size();
    return true;
}

bool PlistText::close_tag_next(std::string_view name) {
    std::size_t save = pos_;
    if (close_tag(name)) return true;
    pos_ = save;
    return false;
}

bool PlistText::text_until_close(std::string_view name, std::string& out) {
    std::string expected = "</" + std::string(name) + ">";
    std::size_t end = text_.find(expected, pos_);
    if (end == std::string_view::npos) return false;
    out = unescape(text_.substr(pos_, end - pos_));
    pos_ = end + expected.size();
    return true;
}

std::optional<std::int64_t> plist_integer(std::string_view text) {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<double> plist_real(std::string_view text) {
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<common::Json> read_plist_json(std::string_view xml) {
    JsonBuilder builder;
    return read_plist(xml, builder);
}

}  // namespace sim
