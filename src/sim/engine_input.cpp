// Input events: posting at the HID tap or to one process, the pointer, clicks, typing, and
// the person's own input.
#include <algorithm>

#include "sim/engine.h"
#include "sim/launch.h"
#include "sim/shortcut.h"

namespace sim {

namespace {

// `post` refuses a type that is not listed here, so the helpers below can sort events by a part of
// the name alone.
const char* const kTypes[] = {"left_mouse_down",  "left_mouse_up", "right_mouse_down",
                              "right_mouse_up",   "mouse_moved",   "left_mouse_dragged",
                              "key_down",         "key_up",        "scroll_wheel",
                              "other_mouse_down", "other_mouse_up"};

bool is_mouse(const std::string& type) {
    // Matches presses, releases, moves and drags. "scroll_wheel" does not match, so callers that
    // need a position test for it separately.
    return type.find("mouse") != std::string::npos;
}

bool is_down(const std::string& type) {
    // The suffix keeps "key_down" out: "left_mouse_down" matches, "left_mouse_up" does not.
    return type.ends_with("mouse_down");
}

Json event_fields(const InputEvent& e) {
    Json out = {{"type", e.type}};
    if (is_mouse(e.type) || e.type == "scroll_wheel") {
        out["x"] = e.location.x;
        out["y"] = e.location.y;
    }
    // Written even when 0, since 0 is the left button; a zero click state, zero flags or empty
    // text is left out instead.
    if (is_mouse(e.type)) out["button"] = e.button;
    if (e.click_state) out["click_state"] = e.click_state;
    if (e.type.starts_with("key")) {
        out["key_code"] = e.key_code;
        if (!e.text.empty()) out["text"] = e.text;
    }
    if (e.flags) out["flags"] = e.flags;
    if (e.type == "scroll_wheel") out["lines"] = Json::array({e.vertical, e.horizontal});
    return out;
}

}  // namespace

// Walks the windows front to back and returns the first that holds the point, or null. With
// `only_pid`, other processes' windows are passed over, so a window is found even where another
// app covers it.
const Window* Engine::window_at(Point p, std::optional<pid_t> only_pid, bool for_mouse) const {
    for (const Window* w : m_.on_screen_windows()) {
        if (only_pid && w->pid != *only_pid) continue;
        if (w->alpha <= 0) continue;
        // Lets a pointer event fall through such a panel to the window behind it.
        if (for_mouse && w->panel && w->panel->ignores_mouse) continue;
        if (w->frame.contains(p.x, p.y)) return w;
    }
    return nullptr;
}

void Engine::click_at(pid_t pid, Point p, std::int64_t button, std::int64_t count, bool hid) {
    // A HID click lands on whatever window is in front at the point, whoever owns it; `pid` limits
    // the search only for a click posted to a process.
    const Window* w = window_at(p, hid ? std::nullopt : std::optional<pid_t>(pid), true);
    if (!w) return;
    if (w->panel) {
        // A panel takes the first left press alone: the second press of a double click (count 2)
        // and other buttons end here without effect.
        if (button == 0 && count <= 1) deliver_panel_click(*w, p);
        return;
    }
    pid_t owner = w->pid;
    WindowId wid = w->id;
    // Only a HID click on an ordinary window (layer 0) changes the front app, the stacking and the
    // app's focused window. A click posted to a process acts on the element and leaves these steps
    // out.
    if (hid && w->layer == 0) {
        if (m_.front_pid != owner) {
            activate_app(m_, owner);
            log({{"kind", "activate"}, {"pid", owner}, {"by", "click"}});
        }
        // Activation brings all the owner's windows forward; this puts the clicked one first among
        // them, and is needed too when the app was already in front.
        raise_window(m_, wid);
        if (App* app = m_.app(owner); app && w->element) {
            app->focused_window = w->element;
            app->main_window = w->element;
        }
    }
    if (!w->element) return;
    ElementId hit = deepest_at(w->element, p);
    // The innermost element that does something with a click handles it.
    for (ElementId id = hit; id;) {
        Element* e = m_.element(id);
        if (!e) return;
        // The lambda is called on the spot, so `has` is a plain bool: whether this element offers
        // AXPress.
        bool has = [&](const char* action) {
            return std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end();
        }("AXPress");
        App* app = m_.app(owner);
        // Button 2 matches neither branch, so such a click climbs to the root and does nothing.
        if (button == 1) {
            if (std::find(e->actions.begin(), e->actions.end(), "AXShowMenu") != e->actions.end()) {
                log({{"kind", "clicked"}, {"pid", owner}, {"element", id}, {"button", "right"}});
                run_trigger(id, "AXShowMenu");
                return;
            }
        } else if (button == 0) {
            // A settable value with a selected text range marks an editable text field. It is
            // tested before AXPress, so clicking such a field focuses it even if it can also be
            // pressed.
            if (e->settable.contains("AXValue") && e->attributes.contains("AXSelectedTextRange")) {
                if (app) app->focused_element = id;
                log({{"kind", "clicked"}, {"pid", owner}, {"element", id}, {"focused", true}});
                if (count >= 2) select_all(id);
                return;
            }
            if (has) {
                log({{"kind", "clicked"},
                     {"pid", owner},
                     {"element", id},
                     {"role", e->role()},
                     {"title", e->text("AXTitle")}});
                // Tested after logging, so a click on a disabled element is still recorded. It
                // returns rather than climbing, so the click does not reach an enabled parent.
                const Json* enabled = e->attribute("AXEnabled");
                if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return;
                // A double click arrives as two presses, with counts 1 and 2: AXPress runs for the
                // first only, while the "click" trigger runs for both.
                if (count <= 1) {
                    builtin_action(*e, "AXPress");
                    run_trigger(id, "AXPress");
                }
                run_trigger(id, "click");
                return;
            }
            // Selectable elements without AXPress. There is no test of the count, so each press of
            // a double click selects and runs the trigger again.
            if (e->settable.contains("AXSelected")) {
                builtin_action(*e, "AXPress");
                e->attributes["AXSelected"] = true;
                log({{"kind", "clicked"}, {"pid", owner}, {"element", id}, {"selected", true}});
                run_trigger(id, "set:AXSelected");
                return;
            }
        }
        // Nothing here took the click, so its parent is tried; the loop ends at a parent of 0.
        id = e->parent;
    }
}

void Engine::deliver(pid_t pid, const InputEvent& event, bool hid) {
    if (hid && is_mouse(event.type)) m_.pointer = event.location;
    if (event.type == "key_down") {
        // With Command or Control held, the key is a shortcut: it goes to `press_key` by its code
        // and its text is not inserted.
        bool command_like = event.flags & (kFlagCommand | kFlagControl);
        App* app = m_.app(pid);
        if (!app) return;
        if (!event.text.empty() && !command_like) {
            const std::string& t = event.text;
            if (t == "\r" || t == "\n" || t == "\x03") {
                // A line break is text only in a text area; elsewhere it becomes a key press,
                // which can act on the window instead.
                const Element* f = m_.element(app->focused_element);
                if (f && f->role() == "AXTextArea")
                    insert_text(app->focused_element, "\n");
                else
                    press_key(pid, 36, event.flags);
            } else if (t == "\x7f" || t == "\b") {
                delete_backward(app->focused_element);
            } else if (t == "\t") {
                press_key(pid, 48, event.flags);
            } else {
                insert_text(app->focused_element, t);
            }
        } else {
            press_key(pid, static_cast<std::uint16_t>(event.key_code), event.flags);
        }
        return;
    }
    // Clicks act on the press. Releases, moves, drags and scrolls have no further effect here.
    if (is_down(event.type)) {
        std::int64_t button = event.type.starts_with("left")    ? 0
                              : event.type.starts_with("right") ? 1
                                                                : 2;
        // An event without a click state carries 0, which counts as a single click.
        click_at(pid, event.location, button, std::max<std::int64_t>(event.click_state, 1), hid);
    }
}

Answer Engine::post(const Json& request, const Caller& caller) {
    (void)caller;
    std::optional<std::string> mode = req_string(request, "mode");
    auto ev = request.find("ev");
    if (!mode || (*mode != "hid" && *mode != "pid") || ev == request.end() || !ev->is_object())
        return Answer::fail("bad request: cg.post needs \"mode\" (hid or pid) and \"ev\"");
    InputEvent e;
    e.type = req_string(*ev, "type").value_or("");
    // Bad requests are turned away before `touch_input` and the log, so they leave no trace as
    // input.
    if (std::find(std::begin(kTypes), std::end(kTypes), e.type) == std::end(kTypes))
        return Answer::fail("bad request: unknown event type \"" + e.type + "\"");
    e.location = {req_number(*ev, "x").value_or(0), req_number(*ev, "y").value_or(0)};
    e.button = req_integer(*ev, "button").value_or(0);
    e.click_state = req_integer(*ev, "click").value_or(0);
    e.key_code = req_integer(*ev, "code").value_or(0);
    e.flags = static_cast<std::uint64_t>(req_integer(*ev, "flags").value_or(0));
    e.text = req_string(*ev, "text").value_or("");
    e.vertical = req_integer(*ev, "v").value_or(0);
    e.horizontal = req_integer(*ev, "h").value_or(0);
    bool hid = *mode == "hid";

    pid_t target = 0;
    if (hid) {
        // Pointer and scroll events belong to the window under them, keys to the front app; 0
        // means nobody.
        if (is_mouse(e.type) || e.type == "scroll_wheel") {
            const Window* w = window_at(e.location, std::nullopt, true);
            target = w ? w->pid : 0;
        } else {
            target = m_.front_pid;
        }
    } else {
        std::optional<std::int64_t> pid = req_integer(request, "pid");
        if (!pid) return Answer::fail("bad request: cg.post to a process needs \"pid\"");
        target = static_cast<pid_t>(*pid);
    }
    touch_input();
    Json entry = event_fields(e);
    entry["kind"] = "event";
    entry["mode"] = *mode;
    entry["pid"] = target;
    bool known = m_.app(target) != nullptr;
    if (!known) entry["delivered"] = false;
    // A hung app gets the event later, so it is kept with its `hid` flag, which `deliver` needs.
    // The pointer moves at once, as it does not depend on the app.
    if (known && hung(target)) {
        entry["queued"] = true;
        log(entry);
        pending_[target].emplace_back(e, hid);
        if (hid && is_mouse(e.type)) m_.pointer = e.location;
        return Answer::of(0);
    }
    log(entry);
    if (hid && is_mouse(e.type)) m_.pointer = e.location;
    // An event posted to an unknown process is only logged, yet the answer is still 0.
    if (known || hid) deliver(target, e, hid);
    return Answer::of(0);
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
    // With `hid` true the window is looked up again and `pid` is not used for it, so 0 over empty
    // desktop is harmless.
    click_at(w ? w->pid : 0, p, button, count, true);
}

void Engine::person_type(const std::string& text) {
    touch_input();
    log({{"kind", "person"}, {"action", "type"}, {"text", text}, {"pid", m_.front_pid}});
    App* app = m_.app(m_.front_pid);
    if (!app) return;
    // Typed one character at a time, as a keyboard does.
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The first byte gives the length of a UTF-8 character: 0x41 is 1 byte, 0xC3 is 2, 0xE2 is
        // 3. `substr` stops at the end of the text, so a cut-off last character is passed on
        // short.
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        InputEvent e;
        e.type = "key_down";
        e.text = text.substr(i, len);
        // The front process is read anew for each character, so if one key changes it, the rest go
        // to the new front app.
        deliver(m_.front_pid, e, true);
        i += len;
    }
}

}  // namespace sim
