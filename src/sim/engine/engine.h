// The desktop's request handling behind `Desktop`: one engine acting on one model.
//
// A request is answered by the protocol area its "op" belongs to (protocol_areas.h), each
// holding one table of named handlers: the person's control verbs and the stand-in tools'
// calls (control_verbs.cpp), accessibility calls (ax_calls.cpp), the window server and
// AppKit (appkit_calls.cpp), client panels (panel_calls.cpp) and input posting
// (input_events.cpp). Behaviour that several areas share is the engine's own: the event log,
// hung applications, hit testing, clicks, typing and keys, built-in actions and the scene's
// behaviour effects. Private to sim/; the caller (Desktop) holds the lock for every call.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/desktop.h"
#include "sim/engine/answer.h"
#include "sim/model.h"

namespace sim {

// A posted input event as the wire carries it.
struct InputEvent {
    std::string type;  // "mouse_moved", "left_mouse_down", "key_down", "scroll_wheel", ...
    Point location;
    std::int64_t button = 0;
    std::int64_t click_state = 0;
    std::int64_t key_code = 0;
    std::uint64_t flags = 0;
    std::string text;                  // the typed character, UTF-8
    std::vector<std::uint16_t> units;  // the same as UTF-16 units, as sent
    std::int64_t vertical = 0;
    std::int64_t horizontal = 0;
};

class Engine {
  public:
    explicit Engine(Model& model) : m_(model) {}

    Answer dispatch(const Json& request, const Caller& caller);

    Model& model() { return m_; }
    const Model& model() const { return m_; }

    // --- clients, the event log, hung applications (engine.cpp) ---
    void add_sink(const Caller& caller, EventSink sink);
    void connected(const Caller& caller);
    void gone(const Caller& caller);
    // Sends an event line to every sink of the process.
    void send_event(pid_t pid, const std::string& line);
    // Logs an entry (event_log.h); its number.
    std::uint64_t log(Json fields);
    void touch_input();
    bool hung(pid_t pid) const;
    // How many requests of each op the engine has answered since the counts were cleared.
    std::map<std::string, std::uint64_t, std::less<>>& call_counts() { return calls_; }
    // Keeps an event for a hung process until it responds again.
    void hold_event(pid_t pid, const InputEvent& event, bool hid);

    // --- the person's plans (person_plans.cpp) ---
    // The person brings the running application with this bundle identifier to the front;
    // its pid, or 0 when none runs.
    pid_t person_brings_to_front(const std::string& bundle_id);
    // The person types on: an input every `every` for `seconds` from now (0 stops).
    void keep_typing(double seconds, std::chrono::steady_clock::duration every);
    // One more event was posted: a planned switch of the front application waiting for it
    // may happen now.
    void count_posted_event();
    // --- activation by other processes (activation.cpp) ---
    // Another process asks for `pid` to come to the front (`entry` is the log entry, with
    // its "by": "appkit", "accessibility" or "open"). The application's activation model
    // decides: refused (false), at once, or after its activation delay.
    bool request_activation(pid_t pid, Json entry);
    // An application brought forward by `open` or the person's Dock click, with no window
    // open, makes one again (a Mac application's reopen): the first window of its scene
    // description, with a new number. Minimised windows only count as none when all are.
    void reopen(pid_t pid);
    // Lands the activations whose delay has passed; runs before every request.
    void settle_activations();

    // --- hit testing (hit_testing.cpp) ---
    // The frontmost on-screen window under `p` (of `only_pid`, when given); `for_mouse`
    // looks through panels that ignore the mouse.
    const Window* window_at(Point p, std::optional<pid_t> only_pid, bool for_mouse) const;
    ElementId element_at(pid_t pid, Point p) const;
    ElementId deepest_at(ElementId root, Point p) const;

    // --- input (input_events.cpp, clicks.cpp, dragging.cpp, scrolling.cpp, keyboard.cpp) ---
    void deliver(pid_t pid, const InputEvent& event, bool hid);
    // A button goes down (`count`: the click state) in the window under `p` (of `pid`
    // unless at the HID tap): the window comes forward, text controls take the focus, a
    // context menu opens, and what a click presses or selects waits for the button to come
    // up inside it.
    void mouse_down(pid_t pid, Point p, std::int64_t button, std::int64_t count, bool hid);
    // With the left button down: a slider pressed follows the pointer, a scroll area's
    // content moves with it.
    void mouse_dragged(Point p);
    void mouse_up(pid_t pid, Point p, std::int64_t button, std::int64_t count, bool hid);
    // Down and up at one point.
    void click_at(pid_t pid, Point p, std::int64_t button, std::int64_t count, bool hid);
    // Wheel lines (vertical positive up, horizontal positive left) scroll the scroll area
    // under `p`.
    void scroll_at(pid_t pid, Point p, std::int64_t vertical, std::int64_t horizontal, bool hid);
    // Moves everything below the scroll area by (dx, dy), as far as its content allows;
    // whether anything moved.
    bool move_content(ElementId area, double dx, double dy);
    void person_click(Point p, std::int64_t button, std::int64_t count);
    void person_type(const std::string& text);
    void press_key(pid_t pid, std::uint16_t code, std::uint64_t flags);
    bool press_menu_shortcut(pid_t pid, const std::string& key, std::int64_t modifiers);

    // --- what controls do (text_editing.cpp, actions.cpp, effects.cpp) ---
    void insert_text(ElementId id, const std::string& text);
    void delete_backward(ElementId id);
    void select_all(ElementId id);
    // What the control does itself for a performed action (a check box toggles, ...).
    void builtin_action(Element& e, const std::string& action);
    // Runs the scene's behaviour effects for `trigger` ("AXPress", "set:AXValue", ...).
    void run_trigger(ElementId id, const std::string& trigger);
    // Stores an attribute the desktop itself changes, logged as set `by` it.
    void set_stored(Element& e, const std::string& attribute, Json value, const char* by);

  private:
    // A mouse button held down: in which window, and what waits for it to come up (an
    // element or a panel's control to press) or follows the pointer meanwhile (a slider or
    // a scroll area).
    struct Press {
        std::int64_t button = 0;
        WindowId window = 0;
        ElementId clicked = 0;
        std::optional<std::uint64_t> panel_control;
        ElementId dragged = 0;
        Point last;
    };

    void wake_hung_apps();
    // A planned switch of the front application whose time has come happens.
    void run_due_switch();

    Model& m_;
    std::map<pid_t, std::vector<std::pair<std::uint64_t, EventSink>>> sinks_;
    std::map<pid_t, std::set<std::uint64_t>> connections_;
    std::map<pid_t, std::vector<std::pair<InputEvent, bool>>> pending_;  // for hung apps
    std::optional<Press> press_;
    std::map<std::string, std::uint64_t, std::less<>> calls_;
};

}  // namespace sim
