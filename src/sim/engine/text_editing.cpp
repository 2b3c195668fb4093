// Editing the text of a control as typing does: inserting over the selection, deleting
// backwards, selecting all; Undo and the pasteboard for the Edit menu's commands.
#include "sim/engine/text_editing.h"

#include <algorithm>

#include "sim/engine/engine.h"
#include "sim/engine/request.h"
#include "sim/values.h"

namespace sim {

namespace {

// An enabled control whose settable value is text.
bool editable(const Element& e) {
    // A missing or non-boolean AXEnabled counts as enabled; just an explicit false turns editing
    // away.
    const Json* enabled = e.attribute("AXEnabled");
    if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return false;
    // An absent AXValue is accepted, so a field that holds nothing yet can be typed into. A number
    // is refused, since the edits below splice strings.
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
    // The length is bounded by what is left after the location, so loc + len cannot pass the end
    // of the text. With 5 units of text, a stored (3, 10) becomes (3, 2).
    std::int64_t len =
        std::clamp<std::int64_t>((*range)["range"][1].get<std::int64_t>(), 0, length - loc);
    return {loc, len};
}

void Engine::insert_text(ElementId id, const std::string& text) {
    Element* e = m_.element(id);
    if (!e || !editable(*e)) return;
    std::string before = e->text("AXValue");
    std::string value = before;
    auto [loc, len] = text_selection(*e);
    // The selection counts UTF-16 units while the string holds UTF-8 bytes, so both ends are
    // converted before the splice. In "éa", location 1 is byte 2.
    std::size_t from = utf8_offset_of_utf16(value, loc);
    std::size_t to = utf8_offset_of_utf16(value, loc + len);
    value.replace(from, to - from, text);
    // Has to run before AXValue is overwritten, because it saves the text the element holds at
    // that moment.
    remember_for_undo(*e);
    e->attributes["AXValue"] = value;
    // The caret lands behind the new text with nothing selected: "ab" typed over (3, 2) leaves (5,
    // 0).
    e->attributes["AXSelectedTextRange"] = range_value(loc + utf16_length(text), 0);
    log({{"kind", "insert"},
         {"pid", e->pid},
         {"element", id},
         {"text", text},
         {"before", before},
         {"value", value}});
    // Comes last, so whatever the trigger runs finds the text, selection, undo step and log entry
    // in place.
    run_trigger(id, "set:AXValue");
}

// The selection, else one character back (a surrogate pair counts as one character).
void Engine::delete_backward(ElementId id) {
    Element* e = m_.element(id);
    if (!e || !editable(*e)) return;
    std::string before = e->text("AXValue");
    std::string value = before;
    auto [loc, len] = text_selection(*e);
    if (len == 0) {
        // Nothing stands before the caret, so there is no undo step, log entry or trigger.
        if (loc == 0) return;
        std::size_t end = utf8_offset_of_utf16(value, loc);
        // Starts at the last byte before the caret and steps back over continuation bytes
        // (10xxxxxx) to the lead byte. For "aé" with the caret at its end, end is 3 and start goes
        // from 2 to 1.
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80) --start;
        // Measured before the erase, while the bytes are still there. A four-byte character is two
        // UTF-16 units, so the caret moves back by 2.
        std::int64_t removed = utf16_length(std::string_view(value).substr(start, end - start));
        value.erase(start, end - start);
        loc -= removed;
    } else {
        std::size_t from = utf8_offset_of_utf16(value, loc);
        std::size_t to = utf8_offset_of_utf16(value, loc + len);
        value.erase(from, to - from);
    }
    remember_for_undo(*e);
    e->attributes["AXValue"] = value;
    e->attributes["AXSelectedTextRange"] = range_value(loc, 0);
    log({{"kind", "delete"},
         {"pid", e->pid},
         {"element", id},
         {"before", before},
         {"value", value}});
    run_trigger(id, "set:AXValue");
}

void Engine::select_all(ElementId id) {
    Element* e = m_.element(id);
    // An element that stores no selection range is left alone, even if its role is a text role.
    if (!e || !e->attributes.contains("AXSelectedTextRange")) return;
    e->attributes["AXSelectedTextRange"] = range_value(0, utf16_length(e->text("AXValue")));
    log({{"kind", "select_all"}, {"pid", e->pid}, {"element", id}});
}

void remember_for_undo(Element& e) {
    constexpr std::size_t kUndoSteps = 100;
    // The oldest step is at the front and is dropped at the limit; undo takes the newest from the
    // back.
    if (e.undo.size() == kUndoSteps) e.undo.erase(e.undo.begin());
    e.undo.push_back(e.text("AXValue"));
}

namespace {

using EditFn = void (*)(Engine&, Element&);

struct EditCommand {
    std::string_view name;
    EditFn run;
};

// is_text_element does not look at the subrole, so copy_selection has to ask this separately.
bool secure(const Element& e) {
    return e.text("AXSubrole") == "AXSecureTextField";
}

std::string selected_text(const Element& e) {
    std::string value = e.text("AXValue");
    auto [loc, len] = text_selection(e);
    std::size_t from = utf8_offset_of_utf16(value, loc);
    return value.substr(from, utf8_offset_of_utf16(value, loc + len) - from);
}

void log_edit(Engine& engine, const Element& e, std::string_view command) {
    engine.log({{"kind", "edit"}, {"pid", e.pid}, {"element", e.id}, {"command", command}});
}

void select_all_of(Engine& engine, Element& e) {
    engine.select_all(e.id);
}

// Copying an empty selection leaves the pasteboard as it is, as the disabled item does.
bool copy_selection(Engine& engine, Element& e) {
    std::string text = selected_text(e);
    if (text.empty() || secure(e)) return false;
    engine.model().pasteboard = text;
    return true;
}

void copy(Engine& engine, Element& e) {
    if (copy_selection(engine, e)) log_edit(engine, e, "copy");
}

void cut(Engine& engine, Element& e) {
    // The order matters: a read-only field leaves the pasteboard untouched, and a failed copy
    // stops here. With an empty selection, delete_backward would otherwise remove the character
    // before the caret.
    if (!editable(e) || !copy_selection(engine, e)) return;
    log_edit(engine, e, "cut");
    engine.delete_backward(e.id);
}

void paste(Engine& engine, Element& e) {
    const std::string text = engine.model().pasteboard;
    if (!editable(e) || text.empty()) return;
    // This entry records the command; insert_text then adds its own "insert" entry with the text
    // before and after.
    log_edit(engine, e, "paste");
    engine.insert_text(e.id, text);
}

void undo(Engine& engine, Element& e) {
    if (!editable(e) || e.undo.empty()) return;
    std::string before = e.text("AXValue");
    // The replaced text is not remembered as a new step, so repeated undos go further back instead
    // of swapping between two texts.
    std::string value = std::move(e.undo.back());
    e.undo.pop_back();
    e.attributes["AXValue"] = value;
    // A step keeps the text but not its selection, so the caret goes to the end.
    e.attributes["AXSelectedTextRange"] = range_value(utf16_length(value), 0);
    engine.log({{"kind", "edit"},
                {"pid", e.pid},
                {"element", e.id},
                {"command", "undo"},
                {"before", before},
                {"value", value}});
    engine.run_trigger(e.id, "set:AXValue");
}

constexpr EditCommand kEditCommands[] = {
    {"select_all", select_all_of}, {"copy", copy}, {"cut", cut}, {"paste", paste}, {"undo", undo},
};

const EditCommand* edit_command(std::string_view name) {
    return find_row(kEditCommands, name);
}

}  // namespace

bool is_edit_command(std::string_view command) {
    return edit_command(command) != nullptr;
}

void run_edit_command(Engine& engine, pid_t pid, std::string_view command) {
    const EditCommand* c = edit_command(command);
    App* app = engine.model().app(pid);
    // An unknown command or process is ignored without a log entry, as is a focused element that
    // is not a text control.
    if (!c || !app) return;
    Element* focused = engine.model().element(app->focused_element);
    if (focused && is_text_element(*focused)) c->run(engine, *focused);
}

}  // namespace sim
