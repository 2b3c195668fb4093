#include "platform/sim/plist.h"

#include <charconv>
#include <cstdlib>

#include "common/utf8.h"
#include "platform/sim/cf_object.h"

namespace platform::sim {

namespace {

class PlistReader {
  public:
    explicit PlistReader(std::string_view text) : text_(text) {}

    Cf document() {
        skip_prolog();
        std::string tag;
        if (!open_tag(tag) || tag != "plist") return {};
        Cf value = this->value();
        std::string closing;
        if (!value || !close_tag("plist")) return {};
        return value;
    }

  private:
    void skip_space() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    void skip_prolog() {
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

    // Reads "<name ...>" or "<name/>"; `empty` tells which.
    bool open_tag(std::string& name, bool* empty = nullptr) {
        skip_space();
        while (text_.substr(pos_, 4) == "<!--") {
            std::size_t end = text_.find("-->", pos_);
            if (end == std::string_view::npos) return false;
            pos_ = end + 3;
            skip_space();
        }
        if (pos_ >= text_.size() || text_[pos_] != '<' || text_.substr(pos_, 2) == "</")
            return false;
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

    bool close_tag(std::string_view name) {
        skip_space();
        std::string expected = "</" + std::string(name) + ">";
        if (text_.substr(pos_, expected.size()) != expected) return false;
        pos_ += expected.size();
        return true;
    }

    bool text_until_close(std::string_view name, std::string& out) {
        std::string expected = "</" + std::string(name) + ">";
        std::size_t end = text_.find(expected, pos_);
        if (end == std::string_view::npos) return false;
        out = unescape(text_.substr(pos_, end - pos_));
        pos_ = end + expected.size();
        return true;
    }

    static std::string unescape(std::string_view raw) {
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
                auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code,
                                               hex ? 16 : 10);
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

    Cf value() {
        if (++depth_ > 64) return {};
        Cf out = value_inner();
        --depth_;
        return out;
    }

    Cf value_inner() {
        std::string tag;
        bool empty = false;
        if (!open_tag(tag, &empty)) return {};
        if (tag == "true" || tag == "false") {
            if (!empty && !close_tag(tag)) return {};
            return computer::ffi::make_cf_bool(tag == "true");
        }
        if (tag == "string" || tag == "date") {
            std::string text;
            if (!empty && !text_until_close(tag, text)) return {};
            return make_object<CfString>(std::move(text));
        }
        if (tag == "integer" || tag == "real") {
            std::string text;
            if (empty || !text_until_close(tag, text)) return {};
            if (tag == "integer") {
                std::int64_t v = 0;
                auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
                if (ec != std::errc() || p != text.data() + text.size()) return {};
                return make_object<CfInteger>(v);
            }
            double v = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec != std::errc() || p != text.data() + text.size()) return {};
            return make_object<CfReal>(v);
        }
        if (tag == "data") {
            std::string ignored;
            if (!empty && !text_until_close(tag, ignored)) return {};
            return make_object<CfString>("");
        }
        if (tag == "array") {
            std::vector<Cf> items;
            if (!empty) {
                for (;;) {
                    std::size_t save = pos_;
                    if (close_tag("array")) break;
                    pos_ = save;
                    Cf item = value();
                    if (!item) return {};
                    items.push_back(std::move(item));
                }
            }
            return make_object<CfArray>(std::move(items));
        }
        if (tag == "dict") {
            CfEntries entries;
            if (!empty) {
                for (;;) {
                    std::size_t save = pos_;
                    if (close_tag("dict")) break;
                    pos_ = save;
                    std::string key_tag;
                    if (!open_tag(key_tag) || key_tag != "key") return {};
                    std::string key;
                    if (!text_until_close("key", key)) return {};
                    Cf item = value();
                    if (!item) return {};
                    entries.emplace_back(std::move(key), std::move(item));
                }
            }
            return make_object<CfDictionary>(std::move(entries));
        }
        return {};
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

Cf parse_plist(std::string_view xml) {
    return PlistReader(xml).document();
}

}  // namespace platform::sim
