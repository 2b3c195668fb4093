// What controls do when pressed, set or typed into, and the scene's behaviour effects.
#include <algorithm>

#include "sim/engine.h"
#include "sim/launch.h"
#include "sim/shortcut.h"
#include "sim/values.h"

namespace sim {

namespace {

// Effects may close windows or end the app that runs them; they stop quietly when the
// element or app they need is gone.
std::optional<std::pair<std::int64_t, std::int64_t>> selection(const Element& e) {
    // Offsets and lengths here count UTF-16 units, not bytes. With no stored range the result is a
    // caret after the last character, so typing appends. Both paths return a value, which is why
    // callers dereference the result unchecked.
    const Json* range = e.attribute("AXSelectedTextRange");
    std::int64_t length = utf16_length(e.text("AXValue"));
    if (!range || !range->is_object() || !range->contains("range")) return std::pair{length, 0ll};
    // The stored range may be older than the text, so it is clamped to the current value: for
    // "hello" (length 5) a stored [3, 9] becomes location 3, length 2. The location has to be
    // clamped first because the length limit depends on it.
    std::int64_t loc =
        std::clamp<std::int64_t>((*range)["range"][0].get<std::int64_t>(), 0, length);
    std::int64_t len =
        std::clamp<std::int64_t>((*range)["range"][1].get<std::int64_t>(), 0, length - loc);
    return std::pair{loc, len};
}

// A missing or non-boolean AXEnabled counts as enabled. A value that holds a number, such as a
// slider's, is refused even when settable, because the text edits below would replace it with a
// string.
bool editable(const Element& e) {
    const Json* enabled = e.attribute("AXEnabled");
    if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return false;
    return e.settable.contains("AXValue") &&
           (!e.attribute("AXValue") || e.attribute("AXValue")->is_string());
}

}  // namespace

// The log entry takes its copy of the value before the move empties it, so the two statements
// cannot be swapped. No trigger runs from here; a caller that wants "set:" effects has to run them
// itself.
void Engine::set_stored(Element& e, const std::string& attribute, Json value, const char* by) {
    log({{"kind", "set"},
         {"pid", e.pid},
         {"element", e.id},
         {"attribute", attribute},
         {"value", value},
         {"by", by}});
    e.attributes[attribute] = std::move(value);
}

// An unknown element or one without this trigger is ignored silently, so callers may fire triggers
// without checking first. After run_effects returns, neither `e` nor any pointer a caller still
// holds to the element should be used.
void Engine::run_trigger(ElementId id, const std::string& trigger) {
    const Element* e = m_.element(id);
    if (!e) return;
    auto it = e->on.find(trigger);
    if (it == e->on.end()) return;
    Json effects = it->second;  // the element may be gone after the first effect
    run_effects(e->pid, id, effects);
}

// Applies the state change a control makes by itself, without looking at the scene's own effects
// in `on`. Roles and actions not handled here leave the element unchanged.
void Engine::builtin_action(Element& e, const std::string& action) {
    std::string role = e.role();
    if (action == "AXPress") {
        if (role == "AXCheckBox") {
            const Json* v = e.attribute("AXValue");
            // Any nonzero number counts as on, so 1 and 2 both go to 0, while 0, a missing value
            // or a non-number goes to 1.
            bool on = v && v->is_number() && v->get<double>() != 0;
            set_stored(e, "AXValue", on ? 0 : 1, "press");
        } else if (role == "AXRadioButton") {
            // Siblings of the same role form the group. They are cleared without log entries, so
            // the log shows one "set" for the pressed button. Pressing a button that is already on
            // leaves it on.
            if (const Element* parent = m_.element(e.parent))
                for (ElementId sibling : parent->children)
                    if (Element* s = m_.element(sibling); s && s->id != e.id && s->role() == role)
                        s->attributes["AXValue"] = 0;
            set_stored(e, "AXValue", 1, "press");
        } else if (role == "AXRow" || role == "AXCell" || role == "AXTab") {
            // The pressed element is among its parent's children, so this one loop both selects it
            // and deselects the others of its role. Without a parent nothing changes, and no log
            // entry is written.
            if (const Element* parent = m_.element(e.parent))
                for (ElementId sibling : parent->children)
                    if (Element* s = m_.element(sibling); s && s->role() == role)
                        s->attributes["AXSelected"] = s->id == e.id;
        }
        return;
    }
    if (action == "AXIncrement" || action == "AXDecrement") {
        const Json* v = e.attribute("AXValue");
        // A missing value counts as 0 and a missing step as 1. With value 9, step 3 and maximum
        // 10, an increment gives 12 and is then held at 10.
        double value = v && v->is_number() ? v->get<double>() : 0;
        const Json* step = e.attribute("AXStep");
        double by = step && step->is_number() ? step->get<double>() : 1.0;
        value += action == "AXIncrement" ? by : -by;
        if (const Json* lo = e.attribute("AXMinValue"); lo && lo->is_number())
            value = std::max(value, lo->get<double>());
        // Each limit applies just when it is a number. The maximum comes last, so it wins if the
        // two limits contradict each other.
        if (const Json* hi = e.attribute("AXMaxValue"); hi && hi->is_number())
            value = std::min(value, hi->get<double>());
        set_stored(e, "AXValue", value, action == "AXIncrement" ? "increment" : "decrement");
        return;
    }
    if (action == "AXRaise" && e.window) {
        // Raising works on the window's own element; a control inside the window also has `window`
        // set but fails the id comparison.
        if (Window* w = m_.window(e.window); w && w->element == e.id) {
            raise_window(m_, w->id);
            if (App* app = m_.app(e.pid)) {
                // These two fields hold the id of the window's element, not the WindowId that
                // raise_window takes.
                app->main_window = e.id;
                app->focused_window = e.id;
            }
        }
    }
}

// Replaces the selection with the text, or inserts at the caret when the selection is empty. With
// "cat", selection [1, 1] and text "oo", the value becomes "coot" and the caret moves to 3.
void Engine::insert_text(ElementId id, const std::string& text) {
    Element* e = m_.element(id);
    if (!e || !editable(*e)) return;
    std::string value = e->text("AXValue");
    auto [loc, len] = *selection(*e);
    // The selection is in UTF-16 units but std::string is indexed by bytes, so both ends are
    // converted against the old value before it is changed.
    std::size_t from = utf8_offset_of_utf16(value, loc);
    std::size_t to = utf8_offset_of_utf16(value, loc + len);
    value.replace(from, to - from, text);
    e->attributes["AXValue"] = value;
    e->attributes["AXSelectedTextRange"] = range_value(loc + utf16_length(text), 0);
    log({{"kind", "insert"}, {"pid", e->pid}, {"element", id}, {"text", text}, {"value", value}});
    // This comes last because the effects may remove the element, which would leave `e` dangling.
    run_trigger(id, "set:AXValue");
}

// Deletes the selection if there is one, otherwise the character before the caret, and leaves an
// empty selection at the point of deletion.
void Engine::delete_backward(ElementId id) {
    Element* e = m_.element(id);
    if (!e || !editable(*e)) return;
    std::string value = e->text("AXValue");
    auto [loc, len] = *selection(*e);
    if (len == 0) {
        // At the start of the text there is nothing to remove, so neither a log entry nor a
        // trigger follows. This also keeps `end - 1` below from wrapping around.
        if (loc == 0) return;
        // One character back (a surrogate pair counts as one character).
        std::size_t end = utf8_offset_of_utf16(value, loc);
        // UTF-8 continuation bytes have the form 10xxxxxx, so the loop walks back to the lead byte
        // and the whole sequence is erased, not its last byte alone.
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80) --start;
        // Measured before the erase, since the caret moves in UTF-16 units: an emoji of four bytes
        // moves it back by 2, an accented letter of two bytes by 1.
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

// Unlike typing, this does not need an editable element, just a stored selection range, so
// read-only text can be selected too. No trigger is run.
void Engine::select_all(ElementId id) {
    Element* e = m_.element(id);
    if (!e || !e->attributes.contains("AXSelectedTextRange")) return;
    e->attributes["AXSelectedTextRange"] = range_value(0, utf16_length(e->text("AXValue")));
    log({{"kind", "select_all"}, {"pid", e->pid}, {"element", id}});
}

// Returns true when an enabled menu item matched, whether or not that item has any effects. The
// key must already be in the form the menu stores, which press_key prepares.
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
        // Modifiers must match exactly, so an item for Command-S does not answer Shift-Command-S.
        // An item with no integer modifiers attribute cannot match.
        if (ch && ch->is_string() && ch->get<std::string>() == key && mods &&
            mods->is_number_integer() && mods->get<std::int64_t>() == modifiers) {
            const Json* enabled = e->attribute("AXEnabled");
            // A disabled match ends the search instead of letting a later item with the same
            // shortcut take the key.
            if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return false;
            // Logged before the trigger runs, while `e` is still known to exist and its title can
            // be read.
            log({{"kind", "menu_shortcut"},
                 {"pid", pid},
                 {"element", id},
                 {"title", e->text("AXTitle")}});
            run_trigger(id, "AXPress");
            return true;
        }
        // Children are pushed in reverse so they pop in menu order; the first match is then the
        // one nearest the top.
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(*it);
    }
    return false;
}

// A key first does its standard work (menu shortcut, delete or return) and then fires its "key:"
// trigger on the focused element and on that element's window.
void Engine::press_key(pid_t pid, std::uint16_t code, std::uint64_t flags) {
    App* app = m_.app(pid);
    if (!app) return;
    // Copied at the start so that the later steps address the element that had focus when the key
    // went down, even if an effect moves the focus meanwhile.
    ElementId focused = app->focused_element;
    std::string name = key_code_name(code);
    if (flags & kFlagCommand) {
        // Command itself has no bit here: 0 stands for Command alone, and Shift-Command-S gives
        // kMenuShift.
        std::int64_t modifiers = 0;
        if (flags & kFlagShift) modifiers |= kMenuShift;
        if (flags & kFlagOption) modifiers |= kMenuOption;
        if (flags & kFlagControl) modifiers |= kMenuControl;
        // Single characters are upper-cased to match the menu's command character, so "s" is
        // looked up as "S"; longer names such as "delete" stay as they are.
        std::string key = name;
        if (key.size() == 1)
            key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
        bool pressed = press_menu_shortcut(pid, key, modifiers);
        // Select-all is a fallback for apps whose menu does not take Command-A, including those
        // where the matching item is disabled.
        if (!pressed && name == "a" && modifiers == 0) select_all(focused);
    } else if (name == "delete") {
        delete_backward(focused);
    } else if (name == "return") {
        run_trigger(focused, "AXConfirm");
    }
    // This runs even after a menu shortcut was pressed, so a scene that handles a key in both
    // places gets both sets of effects.
    std::string trigger = "key:" + key_trigger(code, flags);
    run_trigger(focused, trigger);
    // The element is looked up again because the effects above may have removed it. The id
    // comparison stops a focused window element from running the same trigger twice.
    if (const Element* f = m_.element(focused); f && f->window)
        if (const Window* w = m_.window(f->window); w && w->element != focused)
            run_trigger(w->element, trigger);
}

// Runs the effects in order. An effect object is handled by the first key recognised in the chain
// below, so one object does one thing. `effects` must outlive the loop, which run_trigger ensures
// by passing a copy.
void Engine::run_effects(pid_t pid, ElementId self, const Json& effects) {
    for (const Json& effect : effects) {
        // The app and the element are fetched afresh on each turn because the previous effect may
        // have closed or ended them.
        App* app = m_.app(pid);
        if (!app) return;
        const Element* me = m_.element(self);
        auto target = [&](const std::string& key) -> ElementId {
            return key == "self" ? (me ? self : 0) : find_key(m_, pid, key);
        };
        if (effect.contains("set")) {
            if (Element* e = m_.element(target(effect["set"].get<std::string>()))) {
                std::string attribute = effect["attribute"].get<std::string>();
                // A window keeps its title apart from its element's attributes, so both are
                // updated here to stay in step.
                if (attribute == "AXTitle" && e->window) {
                    Window* w = m_.window(e->window);
                    if (w && w->element == e->id && effect["value"].is_string())
                        w->title = effect["value"].get<std::string>();
                }
                // set_stored runs no triggers, so a "set" effect cannot start a chain or loop of
                // further "set:" effects.
                set_stored(*e, attribute, effect["value"], "behaviour");
            }
        } else if (effect.contains("open")) {
            std::string name = effect["open"].get<std::string>();
            const AppDefinition* d = m_.definition(app->definition_key);
            if (!d || !d->source.contains("templates") || !d->source["templates"].contains(name)) {
                // A missing template or a failed opening is logged and skipped; the remaining
                // effects still run.
                log({{"kind", "behaviour_failed"},
                     {"pid", pid},
                     {"reason", "no template " + name}});
                continue;
            }
            auto opened = open_window(m_, pid, d->source["templates"][name], "templates." + name);
            if (!opened) {
                log({{"kind", "behaviour_failed"},
                     {"pid", pid},
                     {"reason", opened.error().render()}});
                continue;
            }
            log({{"kind", "window_opened"}, {"pid", pid}, {"window", *opened}, {"template", name}});
            if (const Window* w = m_.window(*opened); w && w->element) {
                if (App* a = m_.app(pid)) {
                    a->focused_window = w->element;
                    a->main_window = w->element;
                    // Focus the first text field of the new window, as dialogs do.
                    ElementId field = 0;
                    std::vector<ElementId> stack{w->element};
                    while (!stack.empty() && !field) {
                        ElementId id = stack.back();
                        stack.pop_back();
                        const Element* el = m_.element(id);
                        if (!el) continue;
                        // Takes the first element in child order whose value is settable, sliders
                        // excepted. If none is found, the app's focused element stays as it was.
                        if (el->settable.contains("AXValue") && el->role() != "AXSlider")
                            field = id;
                        for (auto it = el->children.rbegin(); it != el->children.rend(); ++it)
                            stack.push_back(*it);
                    }
                    if (field) a->focused_element = field;
                }
            }
        } else if (effect.contains("close")) {
            std::string key = effect["close"].get<std::string>();
            WindowId wid = 0;
            if (key == "self") {
                if (me) wid = me->window;
            } else {
                // The search covers this app's own windows. If several share the key, the last one
                // in the list is closed; an unknown key closes nothing.
                for (WindowId w : app->windows)
                    if (const Window* win = m_.window(w); win && win->key == key) wid = w;
            }
            if (wid) {
                log({{"kind", "window_closed"}, {"pid", pid}, {"window", wid}});
                close_window(m_, wid);
            }
        } else if (effect.contains("focus")) {
            if (ElementId id = target(effect["focus"].get<std::string>()))
                app->focused_element = id;
        } else if (effect.contains("select")) {
            if (ElementId id = target(effect["select"].get<std::string>())) {
                Element* e = m_.element(id);
                // Siblings of any role are deselected here, unlike a press on a row or tab, which
                // touches its own role alone.
                if (const Element* parent = m_.element(e->parent))
                    for (ElementId sibling : parent->children)
                        if (Element* s = m_.element(sibling))
                            s->attributes["AXSelected"] = sibling == id;
                // The loop covers the element when it has a parent; this line also selects one
                // that has none.
                e->attributes["AXSelected"] = true;
            }
        } else if (effect.contains("title")) {
            // Changes the window's title but not the element's AXTitle; "set" with AXTitle on the
            // window's element changes both.
            if (me && me->window)
                if (Window* w = m_.window(me->window))
                    w->title = effect["title"].get<std::string>();
        } else if (effect.contains("log")) {
            log({{"kind", "behaviour"}, {"pid", pid}, {"text", effect["log"]}});
        } else if (effect.contains("launch") || effect.contains("activate")) {
            bool launch = effect.contains("launch");
            std::string bundle = effect[launch ? "launch" : "activate"].get<std::string>();
            pid_t found = 0;
            for (const auto& [p, a] : m_.apps)
                if (a.bundle_id == bundle) found = p;
            // An app that is already running is reused rather than started twice. "activate" on an
            // app that is not running does nothing.
            if (!found && launch) {
                if (const AppDefinition* d = m_.definition(bundle))
                    if (auto launched = launch_app(m_, *d)) {
                        found = *launched;
                        log({{"kind", "launch"}, {"pid", found}, {"bundle_id", bundle}});
                    }
            }
            if (found) {
                activate_app(m_, found);
                log({{"kind", "activate"}, {"pid", found}, {"by", "behaviour"}});
            }
        } else if (effect.contains("quit")) {
            pid_t victim = pid;
            if (effect["quit"].is_string()) {
                // Cleared so that a bundle identifier matching no running app quits nothing,
                // rather than falling back to the app running the effect. A non-string value such
                // as true means this app.
                victim = 0;
                for (const auto& [p, a] : m_.apps)
                    if (a.bundle_id == effect["quit"].get<std::string>()) victim = p;
            }
            if (victim) {
                log({{"kind", "quit"}, {"pid", victim}});
                terminate_app(m_, victim);
            }
        }
    }
}

}  // namespace sim
