// Keys: menu shortcuts, the keys that edit, confirm or move the focus or the caret (one table
// for keys without Command, one for those with), key triggers of the scene's behaviours, and
// the person typing.
#include <algorithm>
#include <cctype>

#include "sim/engine/engine.h"
#include "sim/engine/request.h"
#include "sim/engine/text_editing.h"
#include "sim/shortcut.h"
#include "sim/values.h"

namespace sim {

bool Engine::press_menu_shortcut(pid_t pid, const std::string& key, std::int64_t modifiers) {
    App* app = m_.app(pid);
    if (!app || !app->menu_bar) return false;
    std::vector<ElementId> stack{app->menu_bar};
    while (!stack.empty()) {
        ElementId id = stack.back();
        stack.pop_back();
        const Element* e = m_.element(id);
        if (!e) continue;
        const Json* ch = e->attribute("AXMenuItemCmdChar");
        const Json* mods = e->attribute("AXMenuItemCmdModifiers");
        if (ch && ch->is_string() && ch->get<std::string>() == key && mods &&
            mods->is_number_integer() && mods->get<std::int64_t>() == modifiers) {
            const Json* enabled = e->attribute("AXEnabled");
            if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return false;
            log({{"kind", "menu_shortcut"},
                 {"pid", pid},
                 {"element", id},
                 {"title", e->text("AXTitle")}});
            run_trigger(id, "AXPress");
            return true;
        }
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(*it);
    }
    return false;
}

namespace {

using KeyFn = void (*)(Engine&, App&, std::uint64_t flags);

struct KeyRow {
    std::string_view name;
    KeyFn press;
};

Element* focused_text(Engine& engine, const App& app) {
    Element* e = engine.model().element(app.focused_element);
    return e && is_text_element(*e) ? e : nullptr;
}

void put_caret(Engine& engine, Element& e, std::int64_t location) {
    e.attributes["AXSelectedTextRange"] = range_value(location, 0);
    engine.log({{"kind", "caret"}, {"pid", e.pid}, {"element", e.id}, {"location", location}});
}

// One character back or forward from `loc` (a surrogate pair is one character), in UTF-16
// units.
std::int64_t character_step(const std::string& value, std::int64_t loc, int direction) {
    std::size_t at = utf8_offset_of_utf16(value, loc);
    if (direction < 0) {
        if (at == 0) return loc;
        std::size_t start = at - 1;
        while (start > 0 && (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80) --start;
        return loc - utf16_length(std::string_view(value).substr(start, at - start));
    }
    if (at >= value.size()) return loc;
    std::size_t end = at + 1;
    while (end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) ++end;
    return loc + utf16_length(std::string_view(value).substr(at, end - at));
}

// Left and right collapse a selection to its start or end, else move one character.
void caret_by_character(Engine& engine, App& app, int direction) {
    Element* e = focused_text(engine, app);
    if (!e) return;
    auto [loc, len] = text_selection(*e);
    if (len > 0) return put_caret(engine, *e, direction < 0 ? loc : loc + len);
    put_caret(engine, *e, character_step(e->text("AXValue"), loc, direction));
}

void caret_to_end(Engine& engine, App& app, bool end) {
    Element* e = focused_text(engine, app);
    if (e) put_caret(engine, *e, end ? utf16_length(e->text("AXValue")) : 0);
}

void left(Engine& engine, App& app, std::uint64_t) {
    caret_by_character(engine, app, -1);
}
void right(Engine& engine, App& app, std::uint64_t) {
    caret_by_character(engine, app, 1);
}
void to_start(Engine& engine, App& app, std::uint64_t) {
    caret_to_end(engine, app, false);
}
void to_end(Engine& engine, App& app, std::uint64_t) {
    caret_to_end(engine, app, true);
}

// Tab's stops: the enabled text controls of the window that take the focus, in order.
std::vector<ElementId> tab_stops(const Model& m, ElementId window) {
    std::vector<ElementId> stops;
    std::vector<ElementId> stack{window};
    while (!stack.empty()) {
        const Element* e = m.element(stack.back());
        stack.pop_back();
        if (!e) continue;
        const Json* enabled = e->attribute("AXEnabled");
        bool on = !enabled || !enabled->is_boolean() || enabled->get<bool>();
        if (e->id != window && on && is_text_element(*e) && e->settable.contains("AXFocused") &&
            !e->faults.refuses_focus)
            stops.push_back(e->id);
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(*it);
    }
    return stops;
}

// Tab moves the focus to the next text control of the focused window (Shift: the one before),
// selecting a field's text as it enters; in a text area it types a tab unless Control is held.
void tab(Engine& engine, App& app, std::uint64_t flags) {
    Model& m = engine.model();
    const Element* focused = m.element(app.focused_element);
    if (focused && focused->role() == "AXTextArea" && !(flags & kFlagControl))
        return engine.insert_text(focused->id, "\t");
    const Window* own = focused && focused->window ? m.window(focused->window) : nullptr;
    ElementId window = own ? own->element : app.focused_window;
    std::vector<ElementId> stops = tab_stops(m, window);
    if (stops.empty()) return;
    auto at = std::find(stops.begin(), stops.end(), app.focused_element);
    std::size_t n = stops.size();
    std::size_t next = at == stops.end() ? ((flags & kFlagShift) ? n - 1 : 0)
                       : (flags & kFlagShift)
                           ? (static_cast<std::size_t>(at - stops.begin()) + n - 1) % n
                           : (static_cast<std::size_t>(at - stops.begin()) + 1) % n;
    app.focused_element = stops[next];
    engine.log({{"kind", "focus"}, {"pid", app.pid}, {"element", stops[next]}, {"by", "tab"}});
    if (Element* e = m.element(stops[next]); e && e->role() != "AXTextArea")
        engine.select_all(e->id);
}

void delete_key(Engine& engine, App& app, std::uint64_t) {
    engine.delete_backward(app.focused_element);
}

void return_key(Engine& engine, App& app, std::uint64_t) {
    engine.run_trigger(app.focused_element, "AXConfirm");
}

// Keys without Command.
constexpr KeyRow kPlainKeys[] = {
    {"delete", delete_key}, {"return", return_key}, {"tab", tab},
    {"left", left},         {"right", right},       {"up", to_start},
    {"down", to_end},       {"home", to_start},     {"end", to_end},
};

void select_all_key(Engine& engine, App& app, std::uint64_t) {
    engine.select_all(app.focused_element);
}

// Command keys that no menu item carries: select all, and the caret to the text's ends.
constexpr KeyRow kCommandKeys[] = {
    {"a", select_all_key}, {"left", to_start}, {"up", to_start},
    {"right", to_end},     {"down", to_end},
};

}  // namespace

// With command, a menu shortcut, else the command key's own meaning; without, the key edits,
// confirms or moves the focus or caret. Then the key's trigger runs on the element that had
// the focus and on its window.
void Engine::press_key(pid_t pid, std::uint16_t code, std::uint64_t flags) {
    App* app = m_.app(pid);
    if (!app) return;
    ElementId focused = app->focused_element;
    std::string name = key_code_name(code);
    if (flags & kFlagCommand) {
        std::int64_t modifiers = 0;
        if (flags & kFlagShift) modifiers |= kMenuShift;
        if (flags & kFlagOption) modifiers |= kMenuOption;
        if (flags & kFlagControl) modifiers |= kMenuControl;
        std::string key = name;
        if (key.size() == 1)
            key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
        bool pressed = press_menu_shortcut(pid, key, modifiers);
        const KeyRow* row = find_row(kCommandKeys, name);
        if (!pressed && row && (modifiers == 0 || name != "a")) row->press(*this, *app, flags);
    } else if (const KeyRow* row = find_row(kPlainKeys, name)) {
        row->press(*this, *app, flags);
    }
    // The key may have ended the application.
    if (!m_.app(pid)) return;
    std::string trigger = "key:" + key_trigger(code, flags);
    run_trigger(focused, trigger);
    if (const Element* f = m_.element(focused); f && f->window)
        if (const Window* w = m_.window(f->window); w && w->element != focused)
            run_trigger(w->element, trigger);
}

// Typed one character at a time into the front application, as a keyboard does.
void Engine::person_type(const std::string& text) {
    touch_input();
    log({{"kind", "person"}, {"action", "type"}, {"text", text}, {"pid", m_.front_pid}});
    App* app = m_.app(m_.front_pid);
    if (!app) return;
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        InputEvent e;
        e.type = "key_down";
        e.text = text.substr(i, len);
        deliver(m_.front_pid, e, true);
        i += len;
    }
}

}  // namespace sim
