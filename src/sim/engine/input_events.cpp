// Posting input events ("cg.post"): at the HID tap, where the pointer moves and the window
// under it or the front application receives the event, or to one process. The event
// types are `kEventTypes`, each with what its delivery does; a hung receiver's events wait
// until it responds.
#include <algorithm>

#include "common/utf8.h"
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

template <std::int64_t button>
void mouse_down(Engine& engine, pid_t pid, const InputEvent& event, bool hid) {
    engine.mouse_down(pid, event.location, button, std::max<std::int64_t>(event.click_state, 1),
                      hid);
}

template <std::int64_t button>
void mouse_up(Engine& engine, pid_t pid, const InputEvent& event, bool hid) {
    engine.mouse_up(pid, event.location, button, std::max<std::int64_t>(event.click_state, 1), hid);
}

void left_mouse_dragged(Engine& engine, pid_t, const InputEvent& event, bool) {
    engine.mouse_dragged(event.location);
}

void scroll_wheel(Engine& engine, pid_t pid, const InputEvent& event, bool hid) {
    engine.scroll_at(pid, event.location, event.vertical, event.horizontal, hid);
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
    {"left_mouse_down", EventKind::mouse, mouse_down<0>},
    {"left_mouse_up", EventKind::mouse, mouse_up<0>},
    {"right_mouse_down", EventKind::mouse, mouse_down<1>},
    {"right_mouse_up", EventKind::mouse, mouse_up<1>},
    {"mouse_moved", EventKind::mouse, nothing_more},
    {"left_mouse_dragged", EventKind::mouse, left_mouse_dragged},
    {"key_down", EventKind::key, key_down},
    {"key_up", EventKind::key, nothing_more},
    {"scroll_wheel", EventKind::scroll, scroll_wheel},
    {"other_mouse_down", EventKind::mouse, mouse_down<2>},
    {"other_mouse_up", EventKind::mouse, mouse_up<2>},
};

// The UTF-16 units of a text.
std::vector<std::uint16_t> utf16_of(const std::string& text) {
    std::vector<std::uint16_t> units;
    if (!common::is_valid_utf8(text)) return units;
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t c = common::next_scalar(text, at);
        if (c < 0x10000) {
            units.push_back(static_cast<std::uint16_t>(c));
        } else {
            units.push_back(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return units;
}

// The units as sent ("units"), else those of the text.
std::vector<std::uint16_t> units_of(const Json& ev, const std::string& text) {
    auto units = ev.find("units");
    if (units == ev.end() || !units->is_array()) return utf16_of(text);
    std::vector<std::uint16_t> out;
    for (const Json& u : *units)
        if (u.is_number_integer() && u.get<std::int64_t>() >= 0 && u.get<std::int64_t>() <= 0xFFFF)
            out.push_back(static_cast<std::uint16_t>(u.get<std::int64_t>()));
    return out;
}

InputEvent event_of(const Json& ev) {
    InputEvent e;
    e.type = req_string(ev, "type").value_or("");
    e.location = {req_number(ev, "x").value_or(0), req_number(ev, "y").value_or(0)};
    e.button = req_integer(ev, "button").value_or(0);
    e.click_state = req_integer(ev, "click").value_or(0);
    e.key_code = req_integer(ev, "code").value_or(0);
    e.flags = static_cast<std::uint64_t>(req_integer(ev, "flags").value_or(0));
    e.text = req_string(ev, "text").value_or("");
    e.units = units_of(ev, e.text);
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
        if (!e.units.empty()) out["units"] = e.units;
    }
    if (e.flags) out["flags"] = e.flags;
    if (kind == EventKind::scroll) out["lines"] = Json::array({e.vertical, e.horizontal});
    return out;
}

// {"mode": "hid" | "pid", "pid": n, "ev": {"type", "x", "y", "button", "click", "code",
// "flags", "text", "units", "v", "h"}}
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
    bool queued = known && engine.hung(target);
    if (queued) entry["queued"] = true;
    engine.log(entry);
    if (hid && type->kind == EventKind::mouse) m.pointer = e.location;
    if (queued)
        engine.hold_event(target, e, hid);
    else if (known || hid)
        engine.deliver(target, e, hid);
    engine.count_posted_event();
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
