// Clicks: on a client's panel (its buttons report to the client), and on an application's
// window, which comes forward, where the innermost element that does something with a
// click handles it.
#include <algorithm>

#include "sim/engine/engine.h"
#include "sim/launch.h"

namespace sim {

namespace {

bool has_action(const Element& e, const char* action) {
    return std::find(e.actions.begin(), e.actions.end(), action) != e.actions.end();
}

// A left click on a button of a panel is sent to the panel's process as an event.
void click_panel(Engine& engine, const Window& w, Point p) {
    const PanelView& panel = *w.panel;
    double cx = p.x - w.frame.x;
    double cy = w.frame.height - (p.y - w.frame.y);
    for (const PanelControl& c : panel.controls) {
        if (!c.button || !c.frame.contains(cx, cy)) continue;
        engine.log({{"kind", "panel_click"},
                    {"pid", w.pid},
                    {"window", w.id},
                    {"control", c.id},
                    {"title", c.text}});
        engine.send_event(
            w.pid, common::to_json(Json{{"event", "click"}, {"panel", w.id}, {"control", c.id}}));
        return;
    }
}

// A click at the HID level on an ordinary window activates its application and makes it
// the main and focused window.
void bring_forward(Engine& engine, const Window& w) {
    Model& m = engine.model();
    pid_t owner = w.pid;
    if (m.front_pid != owner) {
        activate_app(m, owner);
        engine.log({{"kind", "activate"}, {"pid", owner}, {"by", "click"}});
    }
    raise_window(m, w.id);
    if (App* app = m.app(owner); app && w.element) {
        app->focused_window = w.element;
        app->main_window = w.element;
    }
}

// A right click opens a context menu.
bool right_click(Engine& engine, pid_t owner, Element& e) {
    if (!has_action(e, "AXShowMenu")) return false;
    engine.log({{"kind", "clicked"}, {"pid", owner}, {"element", e.id}, {"button", "right"}});
    engine.run_trigger(e.id, "AXShowMenu");
    return true;
}

// A left click focuses a text control (a double click selects its text), presses what can
// be pressed (a disabled one takes the click and does nothing) and selects what can be
// selected.
bool left_click(Engine& engine, pid_t owner, Element& e, std::int64_t count) {
    ElementId id = e.id;
    if (e.settable.contains("AXValue") && e.attributes.contains("AXSelectedTextRange")) {
        if (App* app = engine.model().app(owner)) app->focused_element = id;
        engine.log({{"kind", "clicked"}, {"pid", owner}, {"element", id}, {"focused", true}});
        if (count >= 2) engine.select_all(id);
        return true;
    }
    if (has_action(e, "AXPress")) {
        engine.log({{"kind", "clicked"},
                    {"pid", owner},
                    {"element", id},
                    {"role", e.role()},
                    {"title", e.text("AXTitle")}});
        const Json* enabled = e.attribute("AXEnabled");
        if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return true;
        if (count <= 1) {
            engine.builtin_action(e, "AXPress");
            engine.run_trigger(id, "AXPress");
        }
        engine.run_trigger(id, "click");
        return true;
    }
    if (e.settable.contains("AXSelected")) {
        engine.builtin_action(e, "AXPress");
        e.attributes["AXSelected"] = true;
        engine.log({{"kind", "clicked"}, {"pid", owner}, {"element", id}, {"selected", true}});
        engine.run_trigger(id, "set:AXSelected");
        return true;
    }
    return false;
}

}  // namespace

void Engine::click_at(pid_t pid, Point p, std::int64_t button, std::int64_t count, bool hid) {
    const Window* w = window_at(p, hid ? std::nullopt : std::optional<pid_t>(pid), true);
    if (!w) return;
    if (w->panel) {
        // Only a panel made without the non-activating style takes the front when clicked.
        if (hid && !w->panel->non_activating() && m_.front_pid != w->pid) {
            pid_t owner = w->pid;
            activate_app(m_, owner);
            log({{"kind", "activate"}, {"pid", owner}, {"by", "click"}});
        }
        if (button == 0 && count <= 1) click_panel(*this, *w, p);
        return;
    }
    pid_t owner = w->pid;
    if (hid && w->layer == 0) bring_forward(*this, *w);
    if (!w->element) return;
    for (ElementId id = deepest_at(w->element, p); id;) {
        Element* e = m_.element(id);
        if (!e) return;
        if (button == 1 && right_click(*this, owner, *e)) return;
        if (button == 0 && left_click(*this, owner, *e, count)) return;
        id = e->parent;
    }
}

void Engine::person_click(Point p, std::int64_t button, std::int64_t count) {
    touch_input();
    m_.pointer = p;
    const Window* w = window_at(p, std::nullopt, true);
    log({{"kind", "person"},
         {"action", "click"},
         {"x", p.x},
         {"y", p.y},
         {"pid", w ? Json(w->pid) : Json(nullptr)},
         {"window", w ? Json(w->id) : Json(nullptr)}});
    click_at(w ? w->pid : 0, p, button, count, true);
}

}  // namespace sim
