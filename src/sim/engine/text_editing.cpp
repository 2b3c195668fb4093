// Editing the text of a control as typing does: inserting over the selection, deleting
// backwards, selecting all.
#include "sim/engine/text_editing.h"

#include <algorithm>

#include "sim/engine/engine.h"
#include "sim/values.h"

namespace sim {

namespace {

// An enabled control whose settable value is text.
bool editable(const Element& e) {
    const Json* enabled = e.attribute("AXEnabled");
    if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return false;
    return e.settable.contains("AXValue") &&
           (!e.attribute("AXValue") || e.attribute("AXValue")->is_string());
}

}  // namespace

bool is_text_element(const Element& e) {
    std::string role = e.role();
    return role == "AXTextField" || role == "AXTextArea" || role == "AXComboBox" ||
           role == "AXSearchField" || e.attributes.contains("AXSelectedTextRange");
}

std::pair<std::int64_t, std::int64_t> text_selection(const Element& e) {
    const Json* range = e.attribute("AXSelectedTextRange");
    std::int64_t length = utf16_length(e.text("AXValue"));
    if (!range || !range->is_object() || !range->contains("range")) return {length, 0};
    std::int64_t loc =
        std::clamp<std::int64_t>((*range)["range"][0].get<std::int64_t>(), 0, length);
    std::int64_t len =
        std::clamp<std::int64_t>((*range)["range"][1].get<std::int64_t>(), 0, length - loc);
    return {loc, len};
}

void Engine::insert_text(ElementId id, const std::string& text) {
    Element* e = m_.element(id);
    if (!e || !editable(*e)) return;
    std::string value = e->text("AXValue");
    auto [loc, len] = text_selection(*e);
    std::size_t from = utf8_offset_of_utf16(value, loc);
    std::size_t to = utf8_offset_of_utf16(value, loc + len);
    value.replace(from, to - from, text);
    e->attributes["AXValue"] = value;
    e->attributes["AXSelectedTextRange"] = range_value(loc + utf16_length(text), 0);
    log({{"kind", "insert"}, {"pid", e->pid}, {"element", id}, {"text", text}, {"value", value}});
    run_trigger(id, "set:AXValue");
}

// The selection, else one character back (a surrogate pair counts as one character).
void Engine::delete_backward(ElementId id) {
    Element* e = m_.element(id);
    if (!e || !editable(*e)) return;
    std::string value = e->text("AXValue");
    auto [loc, len] = text_selection(*e);
    if (len == 0) {
        if (loc == 0) return;
        std::size_t end = utf8_offset_of_utf16(value, loc);
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80) --start;
        std::int64_t removed = utf16_length(std::string_view(value).substr(start, end - start));
        value.erase(start, end - start);
        loc -= removed;
    } else {
        std::size_t from = utf8_offset_of_utf16(value, loc);
        std::size_t to = utf8_offset_of_utf16(value, loc + len);
        value.erase(from, to - from);
    }
    e->attributes["AXValue"] = value;
    e->attributes["AXSelectedTextRange"] = range_value(loc, 0);
    log({{"kind", "delete"}, {"pid", e->pid}, {"element", id}, {"value", value}});
    run_trigger(id, "set:AXValue");
}

void Engine::select_all(ElementId id) {
    Element* e = m_.element(id);
    if (!e || !e->attributes.contains("AXSelectedTextRange")) return;
    e->attributes["AXSelectedTextRange"] = range_value(0, utf16_length(e->text("AXValue")));
    log({{"kind", "select_all"}, {"pid", e->pid}, {"element", id}});
}

}  // namespace sim
