// Clicks as a Mac makes them: the button going down brings an application's window forward,
// focuses a text control and opens a context menu; a press or selection happens when the
// button comes up inside the same element (or the same button of a client's panel, which
// reports to the client), so a drag that starts on a button does not press it.
#include <algorithm>
#include <utility>

#include "sim/engine/engine.h"
#include "sim/launch.h"

namespace sim {

namespace {

bool has_action(const Element& e, const char* action) {
    return std::find(e.actions.begin(), e.actions.end(), action) != e.actions.end();
}

// The button of a panel under the point, as the panel's own control number.
std::optional<std::uint64_t> panel_button_at(const Window& w, Point p) {
    double cx = p.x - w.frame.x;
    double cy = w.frame.height - (p.y - w.frame.y);
    for (const PanelControl& c : w.panel->controls)
        if (c.button && c.frame.contains(cx, cy)) return c.id;
    return std::nullopt;
}

// A left click on a button of a panel is sent to the panel's process as an event.
void click_panel(Engine& engine, const Window& w, std::uint64_t control) {
    for (const PanelControl& c : w.panel->controls) {
        if (c.id != control) continue;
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

bool is_text_control(const Element& e) {
    return e.settable.contains("AXValue") && e.attributes.contains("AXSelectedTextRange");
}

bool takes_left_click(const Element& e) {
    return is_text_control(e) || has_action(e, "AXPress") || e.settable.contains("AXSelected");
}

// Sliders follow a pressed pointer; scroll areas move their content with it.
bool follows_drag(const Element& e) {
    return e.role() == "AXSlider" || e.role() == "AXScrollArea";
}

// A left button going down on a text control focuses it (a double click selects its text).
void focus_text(Engine& engine, pid_t owner, Element& e, std::int64_t count) {
    if (App* app = engine.model().app(owner)) app->focused_element = e.id;
    engine.log({{"kind", "clicked"}, {"pid", owner}, {"element", e.id}, {"focused", true}});
    if (count >= 2) engine.select_all(e.id);
}

// A left click completed on an element presses what can be pressed (a disabled one takes
// the click and does nothing) and selects what can be selected.
void complete_click(Engine& engine, pid_t owner, Element& e, std::int64_t count) {
    ElementId id = e.id;
    if (has_action(e, "AXPress")) {
        engine.log({{"kind", "clicked"},
                    {"pid", owner},
                    {"element", id},
                    {"role", e.role()},
                    {"title", e.text("AXTitle")}});
        const Json* enabled = e.attribute("AXEnabled");
        if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return;
        if (count <= 1) {
            engine.builtin_action(e, "AXPress");
            engine.run_trigger(id, "AXPress");
        }
        engine.run_trigger(id, "click");
        return;
    }
    if (e.settable.contains("AXSelected")) {
        engine.builtin_action(e, "AXPress");
        e.attributes["AXSelected"] = true;
        engine.log({{"kind", "clicked"}, {"pid", owner}, {"element", id}, {"selected", true}});
        engine.run_trigger(id, "set:AXSelected");
    }
}

// The innermost element under the point that does something with a left click, or 0.
ElementId left_click_target(const Engine& engine, ElementId root, Point p) {
    for (ElementId id = engine.deepest_at(root, p); id;) {
        const Element* e = engine.model().element(id);
        if (!e) return 0;
        if (takes_left_click(*e)) return id;
        id = e->parent;
    }
    return 0;
}

}  // namespace

void Engine::mouse_down(pid_t pid, Point p, std::int64_t button, std::int64_t count, bool hid) {
    press_.reset();
    const Window* w = window_at(p, hid ? std::nullopt : std::optional<pid_t>(pid), true);
    if (!w) return;
    Press press{button, w->id, 0, std::nullopt, 0, p};
    if (w->panel) {
        // Only a panel made without the non-activating style takes the front when clicked.
        if (hid && !w->panel->non_activating() && m_.front_pid != w->pid) {
            pid_t owner = w->pid;
            activate_app(m_, owner);
            log({{"kind", "activate"}, {"pid", owner}, {"by", "click"}});
        }
        if (button == 0 && count <= 1) press.panel_control = panel_button_at(*w, p);
        press_ = press;
        return;
    }
    pid_t owner = w->pid;
    ElementId root = w->element;
    if (hid && w->layer == 0) bring_forward(*this, *w);
    for (ElementId id = root ? deepest_at(root, p) : 0; id;) {
        Element* e = m_.element(id);
        if (!e) break;
        if (button == 1 && right_click(*this, owner, *e)) break;
        if (button == 0) {
            if (!press.clicked && takes_left_click(*e)) {
                press.clicked = id;
                if (is_text_control(*e)) focus_text(*this, owner, *e, count);
            }
            if (!press.dragged && follows_drag(*e)) press.dragged = id;
            if (press.clicked && press.dragged) break;
        } else if (button != 1) {
            break;
        }
        id = e->parent;
    }
    press_ = press;
    // A slider pressed anywhere on its track jumps to the pointer.
    if (press.dragged) mouse_dragged(p);
}

// Only a release inside the element that was pressed completes its click.
void Engine::mouse_up(pid_t, Point p, std::int64_t button, std::int64_t count, bool) {
    std::optional<Press> press = std::exchange(press_, std::nullopt);
    if (!press || press->button != button) return;
    const Window* w = m_.window(press->window);
    if (!w || !m_.on_screen(*w)) return;
    if (press->panel_control) {
        if (w->panel && panel_button_at(*w, p) == press->panel_control)
            click_panel(*this, *w, *press->panel_control);
        return;
    }
    if (!press->clicked || !w->element || !w->frame.contains(p.x, p.y)) return;
    if (left_click_target(*this, w->element, p) != press->clicked) return;
    if (Element* e = m_.element(press->clicked)) complete_click(*this, w->pid, *e, count);
}

void Engine::click_at(pid_t pid, Point p, std::int64_t button, std::int64_t count, bool hid) {
    mouse_down(pid, p, button, count, hid);
    mouse_up(pid, p, button, count, hid);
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
