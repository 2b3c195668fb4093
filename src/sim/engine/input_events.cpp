// Posting input events ("cg.post"): at the HID tap, where the pointer moves and the window
// under it or the front application receives the event, or to one process. The event
// types are `kEventTypes`, each with what its delivery does; a hung receiver's events wait
// until it responds.
#include <algorithm>

#include "sim/engine/protocol_areas.h"
#include "sim/engine/request.h"
#include "sim/shortcut.h"

namespace sim {

namespace {

enum class EventKind { mouse, key, scroll };

using DeliverFn = void (*)(Engine&, pid_t, const InputEvent&, bool hid);

struct EventType {
    std::string_view name;
    EventKind kind;
    DeliverFn deliver;
};

// Events that do nothing but move the pointer (at the HID tap) and be logged.
void nothing_more(Engine&, pid_t, const InputEvent&, bool) {}

void click(Engine& engine, pid_t pid, const InputEvent& event, bool hid, std::int64_t button) {
    engine.click_at(pid, event.location, button, std::max<std::int64_t>(event.click_state, 1), hid);
}

void left_mouse_down(Engine& engine, pid_t pid, const InputEvent& event, bool hid) {
    click(engine, pid, event, hid, 0);
}

void right_mouse_down(Engine& engine, pid_t pid, const InputEvent& event, bool hid) {
    click(engine, pid, event, hid, 1);
}

void other_mouse_down(Engine& engine, pid_t pid, const InputEvent& event, bool hid) {
    click(engine, pid, event, hid, 2);
}

// A typed character goes into the focused element (return into a text area is a new line);
// return, tab and keys without text, or with command or control, are pressed as keys.
void key_down(Engine& engine, pid_t pid, const InputEvent& event, bool) {
    App* app = engine.model().app(pid);
    if (!app) return;
    bool command_like = event.flags & (kFlagCommand | kFlagControl);
    if (event.text.empty() || command_like) {
        engine.press_key(pid, static_cast<std::uint16_t>(event.key_code), event.flags);
        return;
    }
    const std::string& t = event.text;
    if (t == "\r" || t == "\n" || t == "\x03") {
        const Element* f = engine.model().element(app->focused_element);
        if (f && f->role() == "AXTextArea")
            engine.insert_text(app->focused_element, "\n");
        else
            engine.press_key(pid, 36, event.flags);
    } else if (t == "\x7f" || t == "\b") {
        engine.delete_backward(app->focused_element);
    } else if (t == "\t") {
        engine.press_key(pid, 48, event.flags);
    } else {
        engine.insert_text(app->focused_element, t);
    }
}

constexpr EventType kEventTypes[] = {
    {"left_mouse_down", EventKind::mouse, left_mouse_down},
    {"left_mouse_up", EventKind::mouse, nothing_more},
    {"right_mouse_down", EventKind::mouse, right_mouse_down},
    {"right_mouse_up", EventKind::mouse, nothing_more},
    {"mouse_moved", EventKind::mouse, nothing_more},
    {"left_mouse_dragged", EventKind::mouse, nothing_more},
    {"key_down", EventKind::key, key_down},
    {"key_up", EventKind::key, nothing_more},
    {"scroll_wheel", EventKind::scroll, nothing_more},
    {"other_mouse_down", EventKind::mouse, other_mouse_down},
    {"other_mouse_up", EventKind::mouse, nothing_more},
};

InputEvent event_of(const Json& ev) {
    InputEvent e;
    e.type = req_string(ev, "type").value_or("");
    e.location = {req_number(ev, "x").value_or(0), req_number(ev, "y").value_or(0)};
    e.button = req_integer(ev, "button").value_or(0);
    e.click_state = req_integer(ev, "click").value_or(0);
    e.key_code = req_integer(ev, "code").value_or(0);
    e.flags = static_cast<std::uint64_t>(req_integer(ev, "flags").value_or(0));
    e.text = req_string(ev, "text").value_or("");
    e.vertical = req_integer(ev, "v").value_or(0);
    e.horizontal = req_integer(ev, "h").value_or(0);
    return e;
}

// The event as the log shows it.
Json event_fields(const InputEvent& e, EventKind kind) {
    Json out = {{"type", e.type}};
    if (kind != EventKind::key) {
        out["x"] = e.location.x;
        out["y"] = e.location.y;
    }
    if (kind == EventKind::mouse) out["button"] = e.button;
    if (e.click_state) out["click_state"] = e.click_state;
    if (kind == EventKind::key) {
        out["key_code"] = e.key_code;
        if (!e.text.empty()) out["text"] = e.text;
    }
    if (e.flags) out["flags"] = e.flags;
    if (kind == EventKind::scroll) out["lines"] = Json::array({e.vertical, e.horizontal});
    return out;
}

// {"mode": "hid" | "pid", "pid": n, "ev": {"type", "x", "y", "button", "click", "code",
// "flags", "text", "v", "h"}}
Answer post(Engine& engine, const Json& request) {
    Model& m = engine.model();
    std::optional<std::string> mode = req_string(request, "mode");
    auto ev = request.find("ev");
    if (!mode || (*mode != "hid" && *mode != "pid") || ev == request.end() || !ev->is_object())
        return Answer::fail("bad request: cg.post needs \"mode\" (hid or pid) and \"ev\"");
    InputEvent e = event_of(*ev);
    const EventType* type = find_row(kEventTypes, e.type);
    if (!type) return Answer::fail("bad request: unknown event type \"" + e.type + "\"");
    bool hid = *mode == "hid";
    pid_t target = 0;
    if (hid) {
        if (type->kind != EventKind::key) {
            const Window* w = engine.window_at(e.location, std::nullopt, true);
            target = w ? w->pid : 0;
        } else {
            target = m.front_pid;
        }
    } else {
        std::optional<std::int64_t> pid = req_integer(request, "pid");
        if (!pid) return Answer::fail("bad request: cg.post to a process needs \"pid\"");
        target = static_cast<pid_t>(*pid);
    }
    engine.touch_input();
    Json entry = event_fields(e, type->kind);
    entry["kind"] = "event";
    entry["mode"] = *mode;
    entry["pid"] = target;
    bool known = m.app(target) != nullptr;
    if (!known) entry["delivered"] = false;
    if (known && engine.hung(target)) {
        entry["queued"] = true;
        engine.log(entry);
        engine.hold_event(target, e, hid);
        if (hid && type->kind == EventKind::mouse) m.pointer = e.location;
        return Answer::of(0);
    }
    engine.log(entry);
    if (hid && type->kind == EventKind::mouse) m.pointer = e.location;
    if (known || hid) engine.deliver(target, e, hid);
    return Answer::of(0);
}

}  // namespace

void Engine::deliver(pid_t pid, const InputEvent& event, bool hid) {
    const EventType* type = find_row(kEventTypes, event.type);
    if (!type) return;
    if (hid && type->kind == EventKind::mouse) m_.pointer = event.location;
    type->deliver(*this, pid, event, hid);
}

std::optional<Answer> input_call(Engine& engine, std::string_view op, const Json& request,
                                 const Caller&) {
    if (op != "cg.post") return std::nullopt;
    return post(engine, request);
}

}  // namespace sim
