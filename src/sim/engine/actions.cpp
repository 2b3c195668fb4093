// Actions: performing one on an element, and what a control does by itself when pressed,
// stepped or raised (`kBuiltinActions`, and `kPressByRole` for a press) before the scene's
// behaviours for the action run.
#include <algorithm>

#include "sim/engine/accessibility.h"
#include "sim/engine/request.h"
#include "sim/launch.h"

namespace sim {

namespace {

using BuiltinFn = void (*)(Engine&, Element&);

struct BuiltinAction {
    std::string_view name;
    BuiltinFn run;
};

bool disabled(const Element& e) {
    const Json* enabled = e.attribute("AXEnabled");
    return enabled && enabled->is_boolean() && !enabled->get<bool>();
}

void toggle_check_box(Engine& engine, Element& e) {
    const Json* v = e.attribute("AXValue");
    bool on = v && v->is_number() && v->get<double>() != 0;
    engine.set_stored(e, "AXValue", on ? 0 : 1, "press");
}

// The other radio buttons of the group turn off.
void choose_radio_button(Engine& engine, Element& e) {
    Model& m = engine.model();
    std::string role = e.role();
    if (const Element* parent = m.element(e.parent))
        for (ElementId sibling : parent->children)
            if (Element* s = m.element(sibling); s && s->id != e.id && s->role() == role)
                s->attributes["AXValue"] = 0;
    engine.set_stored(e, "AXValue", 1, "press");
}

// Rows, cells and tabs: the pressed one is the selected one among its siblings.
void select_among_siblings(Engine& engine, Element& e) {
    Model& m = engine.model();
    std::string role = e.role();
    if (const Element* parent = m.element(e.parent))
        for (ElementId sibling : parent->children)
            if (Element* s = m.element(sibling); s && s->role() == role)
                s->attributes["AXSelected"] = s->id == e.id;
}

constexpr BuiltinAction kPressByRole[] = {
    {"AXCheckBox", toggle_check_box}, {"AXRadioButton", choose_radio_button},
    {"AXRow", select_among_siblings}, {"AXCell", select_among_siblings},
    {"AXTab", select_among_siblings},
};

void press(Engine& engine, Element& e) {
    if (const BuiltinAction* row = find_row(kPressByRole, e.role())) row->run(engine, e);
}

// Steppers and sliders move by their step ("AXStep", else 1), within their limits.
void step(Engine& engine, Element& e, double direction, const char* by) {
    const Json* v = e.attribute("AXValue");
    double value = v && v->is_number() ? v->get<double>() : 0;
    const Json* stored_step = e.attribute("AXStep");
    double amount = stored_step && stored_step->is_number() ? stored_step->get<double>() : 1.0;
    value += direction * amount;
    if (const Json* lo = e.attribute("AXMinValue"); lo && lo->is_number())
        value = std::max(value, lo->get<double>());
    if (const Json* hi = e.attribute("AXMaxValue"); hi && hi->is_number())
        value = std::min(value, hi->get<double>());
    engine.set_stored(e, "AXValue", value, by);
}

void increment(Engine& engine, Element& e) {
    step(engine, e, 1, "increment");
}

void decrement(Engine& engine, Element& e) {
    step(engine, e, -1, "decrement");
}

// A window's element raises its window, which becomes the main and focused one.
void raise_own_window(Engine& engine, Element& e) {
    Model& m = engine.model();
    if (!e.window) return;
    Window* w = m.window(e.window);
    if (!w || w->element != e.id) return;
    raise_window(m, w->id);
    if (App* app = m.app(e.pid)) {
        app->main_window = e.id;
        app->focused_window = e.id;
    }
}

constexpr BuiltinAction kBuiltinActions[] = {
    {"AXPress", press},
    {"AXIncrement", increment},
    {"AXDecrement", decrement},
    {"AXRaise", raise_own_window},
};

// The element and everything inside it are destroyed; its parent still lists it, as an
// application's stale child is.
void vanish(Engine& engine, Element& e, const std::string& action) {
    Model& m = engine.model();
    engine.log({{"kind", "fault"},
                {"pid", e.pid},
                {"element", e.id},
                {"call", "act"},
                {"action", action},
                {"code", kAxInvalidElement.code},
                {"vanished", true}});
    if (App* app = m.app(e.pid); app && app->focused_element == e.id) app->focused_element = 0;
    std::vector<ElementId> doomed{e.id};
    while (!doomed.empty()) {
        ElementId id = doomed.back();
        doomed.pop_back();
        if (const Element* gone = m.element(id))
            doomed.insert(doomed.end(), gone->children.begin(), gone->children.end());
        m.elements.erase(id);
    }
}

}  // namespace

void Engine::builtin_action(Element& e, const std::string& action) {
    if (const BuiltinAction* row = find_row(kBuiltinActions, action)) row->run(*this, e);
}

// A disabled control refuses the action, which is still logged as tried; so is an action the
// element's faults make do nothing.
AxStatus perform_action(Engine& engine, pid_t pid, ElementId id, const std::string& action) {
    Model& m = engine.model();
    if (!m.app(pid)) return std::unexpected(kAxInvalidElement);
    if (id == 0) return std::unexpected(kAxActionUnsupported);
    Element* e = m.element(id);
    if (!e || e->pid != pid) return std::unexpected(kAxInvalidElement);
    if (std::find(e->actions.begin(), e->actions.end(), action) == e->actions.end())
        return std::unexpected(kAxActionUnsupported);
    if (e->faults.vanish_on_perform) {
        vanish(engine, *e, action);
        return std::unexpected(kAxInvalidElement);
    }
    Json entry = {{"kind", "action"}, {"pid", pid},        {"element", id},
                  {"action", action}, {"role", e->role()}, {"title", e->text("AXTitle")}};
    if (e->faults.inert_actions) entry["inert"] = true;
    engine.log(std::move(entry));
    if (disabled(*e)) return std::unexpected(kAxFailure);
    if (e->faults.inert_actions) return {};
    engine.builtin_action(*e, action);
    engine.run_trigger(id, action);
    return {};
}

}  // namespace sim
