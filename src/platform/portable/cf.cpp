// Reference counting, equality, and making and reading the basic values.
#include "computer/ffi/cf.h"

#include <algorithm>
#include <cmath>

#include "common/utf8.h"
#include "platform/portable/cf_object.h"

namespace computer::ffi {

using namespace platform::portable;

void cf_retain(CfRef object) {
    if (object && !object->immortal) object->refs.fetch_add(1, std::memory_order_relaxed);
}

void cf_release(CfRef object) {
    if (!object || object->immortal) return;
    if (object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete object;
}

namespace {

bool numbers_equal(CfRef a, CfRef b) {
    if (a->kind == CfKind::integer && b->kind == CfKind::integer)
        return static_cast<const CfInteger*>(a)->value == static_cast<const CfInteger*>(b)->value;
    return cf_number_double(a) == cf_number_double(b);
}

bool is_number(CfRef v) {
    return v && (v->kind == CfKind::integer || v->kind == CfKind::real);
}

}  // namespace

bool cf_equal(CfRef a, CfRef b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (is_number(a) && is_number(b)) return numbers_equal(a, b);
    if (a->kind != b->kind) return false;
    switch (a->kind) {
        case CfKind::string:
            return static_cast<const CfString*>(a)->text == static_cast<const CfString*>(b)->text;
        case CfKind::boolean:
            return static_cast<const CfBoolean*>(a)->value ==
                   static_cast<const CfBoolean*>(b)->value;
        case CfKind::ax_value: {
            auto* x = static_cast<const CfAxValue*>(a);
            auto* y = static_cast<const CfAxValue*>(b);
            return x->type == y->type && x->a[0] == y->a[0] && x->a[1] == y->a[1] &&
                   x->a[2] == y->a[2] && x->a[3] == y->a[3];
        }
        case CfKind::array: {
            auto& x = static_cast<const CfArray*>(a)->items;
            auto& y = static_cast<const CfArray*>(b)->items;
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (!cf_equal(x[i].get(), y[i].get())) return false;
            return true;
        }
        case CfKind::dictionary: {
            auto& x = static_cast<const CfDictionary*>(a)->entries;
            auto& y = static_cast<const CfDictionary*>(b)->entries;
            if (x.size() != y.size()) return false;
            for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
                if (i->first != j->first || !cf_equal(i->second.get(), j->second.get()))
                    return false;
            return true;
        }
        case CfKind::element: {
            auto* x = static_cast<const CfElement*>(a);
            auto* y = static_cast<const CfElement*>(b);
            return x->system_wide == y->system_wide && same_identity(*x, *y);
        }
        case CfKind::bundle:
            return static_cast<const CfBundle*>(a)->path == static_cast<const CfBundle*>(b)->path;
        default:
            return false;  // events and sources are equal only to themselves
    }
}

Cf make_cf_string(std::string_view utf8) {
    return make_object<CfString>(std::string(utf8));
}
Cf make_cf_integer(std::int64_t value) {
    return make_object<CfInteger>(value);
}
Cf make_cf_double(double value) {
    return make_object<CfReal>(value);
}

Cf make_cf_bool(bool value) {
    static CfBoolean yes(true);
    static CfBoolean no(false);
    return Cf::adopt(value ? &yes : &no);
}

Cf make_cf_array(std::vector<Cf> items) {
    return make_object<CfArray>(std::move(items));
}

Cf make_cf_dictionary(std::vector<std::pair<std::string, Cf>> entries) {
    return make_object<CfDictionary>(std::move(entries));
}

std::optional<std::string> cf_string(CfRef value) {
    auto* s = cf_as<CfString>(value, CfKind::string);
    if (!s) return std::nullopt;
    std::string text = s->text.substr(0, s->text.find('\0'));
    if (!common::is_valid_utf8(text)) return std::nullopt;
    return text;
}

std::vector<CfRef> cf_array_items(CfRef value) {
    std::vector<CfRef> out;
    if (auto* a = cf_as<CfArray>(value, CfKind::array)) {
        out.reserve(a->items.size());
        for (const Cf& item : a->items) out.push_back(item.get());
    }
    return out;
}

CfRef cf_dictionary_value(CfRef dictionary, std::string_view key) {
    auto* d = cf_as<CfDictionary>(dictionary, CfKind::dictionary);
    if (!d) return nullptr;
    return d->find(key);
}

std::optional<bool> cf_bool(Cf value) {
    auto* b = cf_as<CfBoolean>(value.get(), CfKind::boolean);
    if (!b) return std::nullopt;
    return b->value;
}

bool cf_is_number(Cf value) {
    return is_number(value.get());
}

std::optional<double> cf_number_double(CfRef value) {
    if (auto* i = cf_as<CfInteger>(value, CfKind::integer)) return static_cast<double>(i->value);
    if (auto* r = cf_as<CfReal>(value, CfKind::real)) return r->value;
    return std::nullopt;
}

bool cf_number_is_float(CfRef value) {
    return value && value->kind == CfKind::real;
}
bool cf_is_string(CfRef value) {
    return value && value->kind == CfKind::string;
}
bool cf_is_array(CfRef value) {
    return value && value->kind == CfKind::array;
}
bool cf_is_dictionary(CfRef value) {
    return value && value->kind == CfKind::dictionary;
}

}  // namespace computer::ffi

namespace platform::portable {

CfEntries sorted_entries(CfEntries entries) {
    auto key_less = [](const auto& a, const auto& b) { return a.first < b.first; };
    auto not_ascending = [](const auto& a, const auto& b) { return !(a.first < b.first); };
    // Most are written with their keys in order, and are kept as they are.
    if (std::adjacent_find(entries.begin(), entries.end(), not_ascending) == entries.end())
        return entries;
    std::stable_sort(entries.begin(), entries.end(), key_less);
    CfEntries unique;
    unique.reserve(entries.size());
    for (auto& entry : entries) {
        if (!unique.empty() && unique.back().first == entry.first) {
            unique.back().second = std::move(entry.second);
        } else {
            unique.push_back(std::move(entry));
        }
    }
    return unique;
}

CfRef CfDictionary::find(std::string_view key) const {
    auto it =
        std::lower_bound(entries.begin(), entries.end(), key,
                         [](const auto& entry, std::string_view k) { return entry.first < k; });
    return it != entries.end() && it->first == key ? it->second.get() : nullptr;
}

}  // namespace platform::portable
