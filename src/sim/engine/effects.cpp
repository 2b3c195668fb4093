// The behaviour effects, one function to check and one to run each, found through
// `kEffects`. Effects may close windows or end the application that runs them; they stop
// quietly when the element or application they need is gone.
#include "sim/engine/effects.h"

#include <fmt/format.h>

#include "sim/engine/engine.h"
#include "sim/engine/request.h"
#include "sim/engine/text_editing.h"
#include "sim/launch.h"
#include "sim/values.h"

namespace sim {

namespace {

using common::Status;

// What one effect runs in: the application whose element's trigger fired, and that element.
struct Running {
    Engine& engine;
    pid_t pid;
    ElementId self;
    App& app;
    const Element* me;  // null once the element is gone
    const Json& effect;

    Model& model() const { return engine.model(); }
    // An element key of the application, or "self".
    ElementId target(const std::string& key) const {
        return key == "self" ? (me ? self : 0) : find_key(engine.model(), pid, key);
    }
    std::string text(const char* member) const { return effect[member].get<std::string>(); }
};

using CheckFn = Status (*)(const Json& effect, std::string_view name, const std::string& at);
using RunFn = void (*)(const Running&);

struct Effect {
    std::string_view name;
    CheckFn check;
    RunFn run;
};

// --- checks ---

Status check_string(const Json& e, std::string_view name, const std::string& at) {
    if (!e[name].is_string())
        return common::fail(at + "." + std::string(name) + ": expected a string");
    return {};
}

Status check_set(const Json& e, std::string_view, const std::string& at) {
    if (!e.contains("attribute") || !e["attribute"].is_string())
        return common::fail(at + ".attribute: expected a string");
    if (!e.contains("value")) return common::fail(at + ".value: missing");
    if (auto checked = check_value(e["value"]); !checked)
        return common::fail(checked.error().context(at + ".value"));
    if (!e["set"].is_string())
        return common::fail(at + ".set: expected an element key or \"self\"");
    return {};
}

Status check_close(const Json& e, std::string_view, const std::string& at) {
    if (!e["close"].is_string())
        return common::fail(at + ".close: expected a window key or \"self\"");
    return {};
}

Status check_save(const Json& e, std::string_view, const std::string& at) {
    if (!e["save"].is_string()) return common::fail(at + ".save: expected a window key");
    if (!e.contains("name") || !e["name"].is_string())
        return common::fail(at + ".name: expected an element key");
    return {};
}

Status check_quit(const Json& e, std::string_view, const std::string& at) {
    if (!e["quit"].is_boolean() && !e["quit"].is_string())
        return common::fail(at + ".quit: expected true or a bundle id");
    return {};
}

Status check_edit(const Json& e, std::string_view, const std::string& at) {
    if (!e["edit"].is_string() || !is_edit_command(e["edit"].get<std::string>()))
        return common::fail(at + ".edit: expected select_all, copy, cut, paste or undo");
    return {};
}

// --- effects ---

// {"set": key, "attribute": name, "value": v}; a window's title follows its AXTitle.
void run_set(const Running& r) {
    Element* e = r.model().element(r.target(r.text("set")));
    if (!e) return;
    std::string attribute = r.text("attribute");
    const Json& value = r.effect["value"];
    if (attribute == "AXTitle" && e->window) {
        Window* w = r.model().window(e->window);
        if (w && w->element == e->id && value.is_string()) w->title = value.get<std::string>();
    }
    r.engine.set_stored(*e, attribute, value, "behaviour");
}

// Focuses the first text field of a new window, as dialogs do.
void focus_first_field(Model& m, App& app, ElementId window) {
    ElementId field = 0;
    std::vector<ElementId> stack{window};
    while (!stack.empty() && !field) {
        ElementId id = stack.back();
        stack.pop_back();
        const Element* el = m.element(id);
        if (!el) continue;
        if (el->settable.contains("AXValue") && el->role() != "AXSlider") field = id;
        for (auto it = el->children.rbegin(); it != el->children.rend(); ++it) stack.push_back(*it);
    }
    if (field) app.focused_element = field;
}

// {"open": template}: a window of the application's "templates", made its main window.
void run_open(const Running& r) {
    Model& m = r.model();
    pid_t pid = r.pid;
    std::string name = r.text("open");
    const AppDefinition* d = m.definition(r.app.definition_key);
    if (!d || !d->source.contains("templates") || !d->source["templates"].contains(name)) {
        r.engine.log(
            {{"kind", "behaviour_failed"}, {"pid", pid}, {"reason", "no template " + name}});
        return;
    }
    // Opening replaces the model's storage: nothing of it is held across the call.
    auto opened = open_window(m, pid, d->source["templates"][name], "templates." + name);
    if (!opened) {
        r.engine.log(
            {{"kind", "behaviour_failed"}, {"pid", pid}, {"reason", opened.error().render()}});
        return;
    }
    r.engine.log(
        {{"kind", "window_opened"}, {"pid", pid}, {"window", *opened}, {"template", name}});
    const Window* w = m.window(*opened);
    App* app = m.app(pid);
    if (!w || !w->element || !app) return;
    app->focused_window = w->element;
    app->main_window = w->element;
    focus_first_field(m, *app, w->element);
}

// {"close": window key or "self"}
void run_close(const Running& r) {
    std::string key = r.text("close");
    WindowId wid = 0;
    if (key == "self") {
        if (r.me) wid = r.me->window;
    } else {
        for (WindowId w : r.app.windows)
            if (const Window* win = r.model().window(w); win && win->key == key) wid = w;
    }
    if (!wid) return;
    r.engine.log({{"kind", "window_closed"}, {"pid", r.pid}, {"window", wid}});
    close_window(r.model(), wid);
}

void run_focus(const Running& r) {
    if (ElementId id = r.target(r.text("focus"))) r.app.focused_element = id;
}

// {"select": key}: it, and none of its siblings, is selected.
void run_select(const Running& r) {
    ElementId id = r.target(r.text("select"));
    if (!id) return;
    Model& m = r.model();
    Element* e = m.element(id);
    if (const Element* parent = m.element(e->parent))
        for (ElementId sibling : parent->children)
            if (Element* s = m.element(sibling)) s->attributes["AXSelected"] = sibling == id;
    e->attributes["AXSelected"] = true;
}

// {"title": text}: the title of the element's window.
void run_title(const Running& r) {
    if (!r.me || !r.me->window) return;
    if (Window* w = r.model().window(r.me->window)) w->title = r.text("title");
}

// {"edit": command}: an Edit menu command on the application's focused element.
void run_edit(const Running& r) {
    run_edit_command(r.engine, r.pid, r.text("edit"));
}

// The value of the first text area in the subtree of `root`, or "".
std::string document_text(const Model& m, ElementId root) {
    std::vector<ElementId> stack{root};
    while (!stack.empty()) {
        const Element* el = m.element(stack.back());
        stack.pop_back();
        if (!el) continue;
        if (el->role() == "AXTextArea") {
            auto value = el->attributes.find("AXValue");
            return value != el->attributes.end() && value->second.is_string()
                       ? value->second.get<std::string>()
                       : "";
        }
        for (auto it = el->children.rbegin(); it != el->children.rend(); ++it) stack.push_back(*it);
    }
    return "";
}

// {"save": window key, "name": field key}: the document window takes the name typed into
// the field as its title, and the save is logged with the document's text.
void run_save(const Running& r) {
    Model& m = r.model();
    const Element* field = m.element(r.target(r.text("name")));
    Window* window = nullptr;
    for (WindowId w : r.app.windows)
        if (Window* win = m.window(w); win && win->key == r.text("save")) window = win;
    if (!field || !window) return;
    auto value = field->attributes.find("AXValue");
    const std::string name = value != field->attributes.end() && value->second.is_string()
                                 ? value->second.get<std::string>()
                                 : "";
    window->title = name;
    r.engine.log({{"kind", "saved"},
                  {"pid", r.pid},
                  {"window", window->id},
                  {"name", name},
                  {"text", document_text(m, window->element)}});
}

void run_log(const Running& r) {
    r.engine.log({{"kind", "behaviour"}, {"pid", r.pid}, {"text", r.effect["log"]}});
}

// The running application with this bundle identifier (the last one), launched when asked
// and not running, is activated.
void bring_up(const Running& r, const std::string& bundle, bool launch) {
    Model& m = r.model();
    pid_t found = 0;
    for (const auto& [p, a] : m.apps)
        if (a.bundle_id == bundle) found = p;
    if (!found && launch) {
        if (const AppDefinition* d = m.definition(bundle))
            if (auto launched = start_app(m, *d)) {
                found = *launched;
                r.engine.log({{"kind", "launch"}, {"pid", found}, {"bundle_id", bundle}});
            }
    }
    if (!found) return;
    activate_app(m, found);
    r.engine.log({{"kind", "activate"}, {"pid", found}, {"by", "behaviour"}});
}

void run_launch(const Running& r) {
    bring_up(r, r.text("launch"), true);
}

void run_activate(const Running& r) {
    bring_up(r, r.text("activate"), false);
}

// {"quit": true} ends the application itself; {"quit": bundle id} another one.
void run_quit(const Running& r) {
    pid_t victim = r.pid;
    if (r.effect["quit"].is_string()) {
        victim = 0;
        for (const auto& [p, a] : r.model().apps)
            if (a.bundle_id == r.effect["quit"].get<std::string>()) victim = p;
    }
    if (!victim) return;
    r.engine.log({{"kind", "quit"}, {"pid", victim}});
    terminate_app(r.model(), victim);
}

constexpr Effect kEffects[] = {
    {"set", check_set, run_set},
    {"open", check_string, run_open},
    {"close", check_close, run_close},
    {"focus", check_string, run_focus},
    {"launch", check_string, run_launch},
    {"quit", check_quit, run_quit},
    {"activate", check_string, run_activate},
    {"log", check_string, run_log},
    {"title", check_string, run_title},
    {"select", check_string, run_select},
    {"edit", check_edit, run_edit},
    {"save", check_save, run_save},
};

// The one effect an object names, or the reason it names none or several.
common::Result<const Effect*> effect_of(const Json& e, const std::string& at) {
    if (!e.is_object() || e.empty()) return common::fail(at + ": expected an effect object");
    const Effect* found = nullptr;
    for (const Effect& effect : kEffects)
        if (e.contains(effect.name)) {
            if (found)
                return common::fail(at + ": one effect per object (" + std::string(found->name) +
                                    ", " + std::string(effect.name) + ")");
            found = &effect;
        }
    if (found) return found;
    std::string names;
    for (const Effect& effect : kEffects)
        names += (names.empty() ? "" : ", ") + std::string(effect.name);
    return common::fail(at + ": unknown effect (expected one of " + names + ")");
}

void run_effects(Engine& engine, pid_t pid, ElementId self, const Json& effects) {
    for (const Json& effect : effects) {
        App* app = engine.model().app(pid);
        if (!app) return;
        auto found = effect_of(effect, "");
        if (!found) continue;
        (*found)->run(Running{engine, pid, self, *app, engine.model().element(self), effect});
    }
}

}  // namespace

common::Status check_effects(const Json& effects) {
    if (!effects.is_array()) return common::fail("expected an array of effects");
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const std::string at = fmt::format("[{}]", i);
        const Effect* effect = TRY(effect_of(effects[i], at));
        TRY(effect->check(effects[i], effect->name, at));
    }
    return {};
}

void Engine::run_trigger(ElementId id, const std::string& trigger) {
    const Element* e = m_.element(id);
    if (!e) return;
    auto it = e->on.find(trigger);
    if (it == e->on.end()) return;
    Json effects = it->second;  // the element may be gone after the first effect
    run_effects(*this, e->pid, id, effects);
}

void Engine::set_stored(Element& e, const std::string& attribute, Json value, const char* by) {
    log({{"kind", "set"},
         {"pid", e.pid},
         {"element", e.id},
         {"attribute", attribute},
         {"value", value},
         {"by", by}});
    e.attributes[attribute] = std::move(value);
}

}  // namespace sim
