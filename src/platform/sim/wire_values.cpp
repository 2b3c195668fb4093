#include "platform/sim/wire_values.h"

#include "platform/portable/cf_object.h"
#include "platform/sim/desktop_element.h"

namespace platform::sim {

using namespace platform::portable;

using common::Json;
using computer::ffi::AxValueType;

namespace {

bool pair_of_numbers(const Json& v) {
    return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
}

}  // namespace

Cf cf_from_wire(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return make_object<CfString>(value.get<std::string>());
        case Json::value_t::boolean:
            return computer::ffi::make_cf_bool(value.get<bool>());
        case Json::value_t::number_integer:
            return make_object<CfInteger>(value.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(INT64_MAX))
                return make_object<CfReal>(static_cast<double>(u));
            return make_object<CfInteger>(static_cast<std::int64_t>(u));
        }
        case Json::value_t::number_float:
            return make_object<CfReal>(value.get<double>());
        case Json::value_t::object:
            break;
        default:
            return {};
    }
    if (value.size() != 1) return {};
    // The one member; taken from an iterator that lives on, since the element a temporary
    // items() range yields refers into that range.
    const auto member = value.begin();
    const std::string& tag = member.key();
    const Json& body = member.value();
    if (tag == "array" && body.is_array()) {
        std::vector<Cf> items;
        items.reserve(body.size());
        for (const Json& item : body) items.push_back(cf_from_wire(item));
        return make_object<CfArray>(std::move(items));
    }
    if (tag == "dict" && body.is_object()) {
        CfEntries entries;
        entries.reserve(body.size());
        for (const auto& [key, item] : body.items()) entries.emplace_back(key, cf_from_wire(item));
        return make_object<CfDictionary>(std::move(entries));
    }
    if (tag == "element" && pair_of_numbers(body)) {
        auto pid = body[0].get<std::int64_t>();
        auto id = body[1].get<std::uint64_t>();
        return make_object<DesktopElement>(static_cast<pid_t>(pid), id, pid == 0 && id == 0);
    }
    if (tag == "axerror" && body.is_number_integer())
        return make_object<CfAxValue>(AxValueType::error, body.get<double>(), 0.0);
    if ((tag == "point" || tag == "size" || tag == "range") && pair_of_numbers(body)) {
        AxValueType type = tag == "point"  ? AxValueType::point
                           : tag == "size" ? AxValueType::size
                                           : AxValueType::range;
        return make_object<CfAxValue>(type, body[0].get<double>(), body[1].get<double>());
    }
    if (tag == "rect" && body.is_array() && body.size() == 4) {
        for (const Json& x : body)
            if (!x.is_number()) return {};
        return make_object<CfAxValue>(AxValueType::rect, body[0].get<double>(),
                                      body[1].get<double>(), body[2].get<double>(),
                                      body[3].get<double>());
    }
    return {};
}

Json cf_to_wire(CfRef value) {
    if (!value) return nullptr;
    switch (value->kind) {
        case CfKind::string:
            return static_cast<const CfString*>(value)->text;
        case CfKind::integer:
            return static_cast<const CfInteger*>(value)->value;
        case CfKind::real:
            return static_cast<const CfReal*>(value)->value;
        case CfKind::boolean:
            return static_cast<const CfBoolean*>(value)->value;
        case CfKind::array: {
            Json items = Json::array();
            for (const Cf& item : static_cast<const CfArray*>(value)->items)
                items.push_back(cf_to_wire(item.get()));
            return Json{{"array", std::move(items)}};
        }
        case CfKind::dictionary: {
            Json entries = Json::object();
            for (const auto& [key, item] : static_cast<const CfDictionary*>(value)->entries)
                entries[key] = cf_to_wire(item.get());
            return Json{{"dict", std::move(entries)}};
        }
        case CfKind::element: {
            auto* e = static_cast<const DesktopElement*>(value);
            return Json{{"element", Json::array({e->system_wide ? 0 : e->pid, e->id})}};
        }
        case CfKind::ax_value: {
            auto* v = static_cast<const CfAxValue*>(value);
            switch (v->type) {
                case AxValueType::point:
                    return Json{{"point", Json::array({v->a[0], v->a[1]})}};
                case AxValueType::size:
                    return Json{{"size", Json::array({v->a[0], v->a[1]})}};
                case AxValueType::range:
                    return Json{{"range", Json::array({static_cast<std::int64_t>(v->a[0]),
                                                       static_cast<std::int64_t>(v->a[1])})}};
                case AxValueType::rect:
                    return Json{{"rect", Json::array({v->a[0], v->a[1], v->a[2], v->a[3]})}};
                case AxValueType::error:
                    return Json{{"axerror", static_cast<std::int32_t>(v->a[0])}};
                default:
                    return nullptr;
            }
        }
        default:
            return nullptr;
    }
}

}  // namespace platform::sim
