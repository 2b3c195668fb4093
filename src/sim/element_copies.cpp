#include "sim/element_copies.h"

namespace sim {

namespace {

// The strings inside `value`, at any depth, with the copy's number for "{n}".
void number_texts(Json& value, std::int64_t n) {
    if (value.is_string()) {
        if (value.get_ref<const std::string&>().find("{n}") != std::string::npos)
            value = with_copy_number(value.get<std::string>(), n);
        return;
    }
    if (value.is_structured())
        for (auto& item : value.items()) number_texts(item.value(), n);
}

// Prototype element `proto` as copy `index` (from 0), its ids moved by `shift`.
Element copy_of(const Element& proto, const UnmadeCopies& copies, std::int64_t index,
                ElementId shift) {
    const std::int64_t n = index + 1;
    const double dx = copies.dx * static_cast<double>(index);
    const double dy = copies.dy * static_cast<double>(index);
    Element e = proto;
    e.id += shift;
    e.parent = proto.parent >= copies.first ? proto.parent + shift : copies.parent;
    for (ElementId& child : e.children) child += shift;
    e.key = with_copy_number(std::move(e.key), n);
    if (e.frame) e.frame = Rect{e.frame->x + dx, e.frame->y + dy, e.frame->width, e.frame->height};
    for (auto& [name, value] : e.attributes)
        if (name != "AXRole" && value.is_string() &&
            value.get_ref<const std::string&>().find("{n}") != std::string::npos)
            value = with_copy_number(value.get<std::string>(), n);
    for (auto& [trigger, effects] : e.on) number_texts(effects, n);
    return e;
}

}  // namespace

std::string with_copy_number(std::string text, std::int64_t n) {
    if (n == 0) return text;
    std::string number = std::to_string(n);
    for (std::size_t at = text.find("{n}"); at != std::string::npos; at = text.find("{n}", at)) {
        text.replace(at, 3, number);
        at += number.size();
    }
    return text;
}

void make_copies(const UnmadeCopies& copies, std::map<ElementId, Element>& elements) {
    // The copies' ids are one run that no other element's falls in: each copy goes in just
    // before the first element above the run, in order.
    const auto above = elements.lower_bound(copies.end());
    for (std::int64_t i = 0; i < copies.count; ++i) {
        const ElementId shift = static_cast<ElementId>(i) * copies.size;
        for (const Element& proto : copies.prototype)
            elements.emplace_hint(above, proto.id + shift, copy_of(proto, copies, i, shift));
    }
}

}  // namespace sim
