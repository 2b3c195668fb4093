#include "sim/values.h"

#include "common/utf8.h"

namespace sim {

namespace {

bool numbers(const Json& v, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (const Json& x : v)
        if (!x.is_number()) return false;
    return true;
}

}  // namespace

common::Status check_value(const Json& value) {
    if (value.is_null() || value.is_string() || value.is_number() || value.is_boolean()) return {};
    if (!value.is_object() || value.size() != 1)
        return common::fail(
            "expected a string, number, boolean or one of {\"point\"|\"size\"|\"range\"|"
            "\"rect\"|\"array\"|\"dict\": ...}");
    // From an iterator that lives on: the element of a temporary items() range refers into it.
    const auto member = value.begin();
    const std::string& tag = member.key();
    const Json& body = member.value();
    if (tag == "point" || tag == "size" || tag == "range") {
        if (!numbers(body, 2)) return common::fail("\"" + tag + "\" expects two numbers");
        return {};
    }
    if (tag == "rect") {
        if (!numbers(body, 4)) return common::fail("\"rect\" expects four numbers");
        return {};
    }
    if (tag == "array") {
        if (!body.is_array()) return common::fail("\"array\" expects an array");
        for (std::size_t i = 0; i < body.size(); ++i)
            if (auto checked = check_value(body[i]); !checked)
                return common::fail(checked.error().context("[" + std::to_string(i) + "]"));
        return {};
    }
    if (tag == "dict") {
        if (!body.is_object()) return common::fail("\"dict\" expects an object");
        for (const auto& [k, v] : body.items())
            if (auto checked = check_value(v); !checked)
                return common::fail(checked.error().context(k));
        return {};
    }
    if (tag == "element") {
        if (!numbers(body, 2)) return common::fail("\"element\" expects [pid, id]");
        return {};
    }
    if (tag == "axerror") {
        if (!body.is_number_integer()) return common::fail("\"axerror\" expects an integer");
        return {};
    }
    return common::fail("unknown value kind \"" + tag + "\"");
}

Json point_value(double x, double y) {
    return Json{{"point", Json::array({x, y})}};
}
Json size_value(double w, double h) {
    return Json{{"size", Json::array({w, h})}};
}
Json range_value(std::int64_t location, std::int64_t length) {
    return Json{{"range", Json::array({location, length})}};
}
Json element_value(pid_t pid, ElementId id) {
    return Json{{"element", Json::array({pid, id})}};
}
Json error_value(std::int32_t code) {
    return Json{{"axerror", code}};
}

std::optional<Rect> rect_from_array(const Json& value) {
    if (!numbers(value, 4)) return std::nullopt;
    return Rect{value[0].get<double>(), value[1].get<double>(), value[2].get<double>(),
                value[3].get<double>()};
}

Json rect_to_array(const Rect& r) {
    return Json::array({r.x, r.y, r.width, r.height});
}

std::int64_t utf16_length(std::string_view text) {
    std::int64_t units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units;
}

std::size_t utf8_offset_of_utf16(std::string_view text, std::int64_t units) {
    std::size_t i = 0;
    std::int64_t seen = 0;
    while (i < text.size() && seen < units) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        seen += len == 4 ? 2 : 1;
        i += len;
    }
    return std::min(i, text.size());
}

}  // namespace sim
