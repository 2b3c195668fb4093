// The desktop's request handling behind `Desktop`: platform calls, event delivery, control
// behaviours and the person's verbs, all acting on one model. Private to sim/; the caller
// (Desktop) holds the lock for every call.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/desktop.h"
#include "sim/model.h"

namespace sim {

struct Answer {
    std::optional<Json> value;
    // The value already written as compact JSON text (large answers skip building `value`).
    std::optional<std::string> value_text;
    std::optional<std::int32_t> ax;
    std::optional<std::string> error;
    bool silent = false;  // no answer at all (a hung application)

    static Answer of(Json v) { return Answer{std::move(v), {}, {}, {}, false}; }
    static Answer of_text(std::string json) { return Answer{{}, std::move(json), {}, {}, false}; }
    static Answer ax_error(std::int32_t code) { return Answer{{}, {}, code, {}, false}; }
    static Answer fail(std::string text) { return Answer{{}, {}, {}, std::move(text), false}; }
    static Answer none() { return Answer{{}, {}, {}, {}, true}; }
};

// A posted input event as the wire carries it.
struct InputEvent {
    std::string type;  // "mouse_moved", "left_mouse_down", "key_down", "scroll_wheel", ...
    Point location;
    std::int64_t button = 0;
    std::int64_t click_state = 0;
    std::int64_t key_code = 0;
    std::uint64_t flags = 0;
    std::string text;  // the typed character, UTF-8
    std::int64_t vertical = 0;
    std::int64_t horizontal = 0;
};

class Engine {
  public:
    explicit Engine(Model& model) : m_(model) {}

    Answer dispatch(const Json& request, const Caller& caller);

    void add_sink(const Caller& caller, EventSink sink);
    void connected(const Caller& caller);
    void gone(const Caller& caller);

    // --- shared pieces (engine.cpp) ---
    void log(Json fields);
    void touch_input();
    void wake_hung_apps();
    bool hung(pid_t pid) const;
    Json describe_element(ElementId id) const;

    // --- accessibility (engine_ax.cpp) ---
    Answer ax_request(const std::string& op, const Json& request);
    Answer copy_attribute(pid_t pid, ElementId id, const std::string& name) const;
    std::optional<std::int32_t> set_attribute(pid_t pid, ElementId id, const std::string& name,
                                              const Json& value);
    std::optional<std::int32_t> perform_action(pid_t pid, ElementId id, const std::string& action);
    ElementId element_at(pid_t pid, Point p) const;
    ElementId deepest_at(ElementId root, Point p) const;

    // --- behaviours (engine_behaviour.cpp) ---
    void run_trigger(ElementId id, const std::string& trigger);
    void run_effects(pid_t pid, ElementId self, const Json& effects);
    void builtin_action(Element& e, const std::string& action);
    void insert_text(ElementId id, const std::string& text);
    void delete_backward(ElementId id);
    void select_all(ElementId id);
    void press_key(pid_t pid, std::uint16_t code, std::uint64_t flags);
    bool press_menu_shortcut(pid_t pid, const std::string& key, std::int64_t modifiers);
    void set_stored(Element& e, const std::string& attribute, Json value, const char* by);

    // --- input events (engine_input.cpp) ---
    Answer post(const Json& request, const Caller& caller);
    void deliver(pid_t pid, const InputEvent& event, bool hid);
    void click_at(pid_t pid, Point p, std::int64_t button, std::int64_t count, bool hid);
    const Window* window_at(Point p, std::optional<pid_t> only_pid, bool for_mouse) const;
    void person_click(Point p, std::int64_t button, std::int64_t count);
    void person_type(const std::string& text);

    // --- AppKit and the window server (engine_appkit.cpp) ---
    Answer appkit_request(const std::string& op, const Json& request, const Caller& caller);
    // The on-screen window list, front to back, as the JSON text of its wire value.
    std::string window_list_text() const;
    Rect to_appkit(const Rect& r) const;
    Rect from_appkit(const Rect& r) const;
    App& client_app(pid_t pid);
    bool deliver_panel_click(const Window& w, Point p);

    // --- the person and the tools (engine_control.cpp) ---
    Answer control_request(const std::string& op, const Json& request);

    Model& model() { return m_; }

  private:
    Model& m_;
    std::map<pid_t, std::vector<std::pair<std::uint64_t, EventSink>>> sinks_;
    std::map<pid_t, std::set<std::uint64_t>> connections_;
    std::map<pid_t, std::vector<std::pair<InputEvent, bool>>> pending_;  // for hung apps
    friend class EngineTest;
};

// Request readers: a member of the given type, else nothing.
std::optional<std::string> req_string(const Json& r, const char* key);
std::optional<double> req_number(const Json& r, const char* key);
std::optional<std::int64_t> req_integer(const Json& r, const char* key);
std::optional<bool> req_bool(const Json& r, const char* key);
// An element reference [pid, id].
std::optional<std::pair<pid_t, ElementId>> req_element(const Json& r, const char* key);

}  // namespace sim
