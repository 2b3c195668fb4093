// The simulated desktop's model: screens, permissions, languages, installed and running
// applications, windows in their stacking order, accessibility elements, the pointer, the
// idle timer and the event log.
//
// Geometry is in global screen points with the origin at the top left of the primary screen
// (y downwards), as accessibility and the window list report it. Attribute values are kept in
// their wire form (see docs/desktop-protocol.md): a JSON string, integer, float or boolean,
// or a tagged object such as {"point":[x,y]}; `attribute_text` and friends read them.
//
// The model is plain data, but for the copies of generated elements, which may be made only
// when first looked up (`UnmadeCopies`). `Desktop` (desktop.h) owns one and guards it with
// its lock; code that reads a model (the renderer) does so under that lock, through
// `Desktop::read`.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/json.h"
#include "sim/event_log.h"

namespace sim {

using Json = common::Json;
using ElementId = std::uint64_t;  // 0 stands for the application element itself
using WindowId = std::uint32_t;
using Instant = std::chrono::steady_clock::time_point;

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool contains(double px, double py) const {
        return x <= px && px < x + width && y <= py && py < y + height;
    }
    bool operator==(const Rect&) const = default;
};

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Screen {
    Rect frame;          // top-left coordinates
    Rect visible_frame;  // without menu bar and Dock, top-left coordinates
    double backing_scale = 2.0;
};

// What the system does when an application asks for a permission with a prompt.
enum class PromptOutcome { none, grant, deny };

struct Permission {
    bool granted = true;
    PromptOutcome on_prompt = PromptOutcome::none;
};

struct Permissions {
    Permission accessibility;
    Permission screen_recording;
};

// Faults a scene or the `fault` verb puts on one element, for the ways an application's
// accessibility lets a client down (docs/scene-format.md, "faults").
struct ElementFaults {
    // Accessibility calls on the element answer this code (0: none do); `calls` names which
    // ("get", "set", "act", "actions", ...; empty: every one) and `times` how many of them
    // fail so before the element works again (-1: every one).
    std::int32_t error = 0;
    std::set<std::string, std::less<>> calls;
    std::int64_t times = -1;
    bool vanish_on_perform = false;  // destroyed as an action is performed: -25202
    bool ignores_writes = false;     // attribute writes succeed and change nothing
    bool refuses_focus = false;      // AXFocused writes succeed and the focus stays put
    bool inert_actions = false;      // actions succeed and do nothing
};

struct Element {
    ElementId id = 0;
    pid_t pid = 0;
    WindowId window = 0;   // the window it belongs to; 0 for menu-bar elements
    ElementId parent = 0;  // 0: the application element
    std::vector<ElementId> children;
    std::string key;  // the scene's name for it, for behaviours; may be empty
    std::optional<Rect> frame;
    // Stored attributes in wire form ("AXRole", "AXTitle", "AXValue", ...). Attributes the
    // desktop derives (position, size, children, parent, focus, text counts) are not here.
    std::map<std::string, Json, std::less<>> attributes;
    std::set<std::string, std::less<>> settable;
    std::vector<std::string> actions;
    // Behaviours: trigger ("AXPress", "set:AXValue", "key:return", ...) -> list of effects.
    std::map<std::string, Json, std::less<>> on;
    ElementFaults faults;
    // Earlier texts of a text control, the latest last: what Undo goes back to.
    std::vector<std::string> undo;

    const Json* attribute(std::string_view name) const;
    std::string role() const;
    // A string attribute, else empty.
    std::string text(std::string_view name) const;
};

// A control inside one of a client process's panels (the helper's overlay).
struct PanelControl {
    std::uint64_t id = 0;
    bool button = false;
    std::string text;
    Rect frame;  // within the panel's content, AppKit coordinates (origin bottom left)
    double font_size = 12.5;
    int line_break_mode = 2;  // labels: 2 clips, 4 truncates the tail
};

struct PanelView {
    std::uint64_t id = 0;  // the client's panel number
    double background[4] = {0.12, 0.12, 0.12, 0.92};
    bool opaque = false;
    bool ignores_mouse = false;
    int sharing_type = 0;           // 0: other processes' captures leave it out
    std::int64_t style_mask = 128;  // 128: non-activating, a click never activates its owner
    std::int64_t collection_behavior = 0;
    std::vector<PanelControl> controls;

    bool non_activating() const { return (style_mask & 128) != 0; }
};

// What the window list tells of a window's owner: its name and process id (as for most
// windows), the process id alone, or nothing at all.
enum class ListedOwner { name_and_pid, pid, none };

struct Window {
    WindowId id = 0;
    pid_t pid = 0;
    std::string key;  // the scene's name for it
    std::string title;
    Rect frame;
    int layer = 0;
    double alpha = 1.0;
    bool minimised = false;
    bool hidden = false;
    bool other_space = false;
    ListedOwner listed_owner = ListedOwner::name_and_pid;
    ElementId element = 0;  // its AXWindow element; 0 when it has no accessibility
    // The application's focused element when the window opened: it has the focus again
    // when the window closes (a dialog or sheet giving the focus back).
    ElementId focus_before = 0;
    std::optional<PanelView> panel;  // set for a client process's panel
};

// How an application answers requests of other processes to come to the front.
enum class Activation {
    any,        // AppKit, accessibility and `open` all bring it forward
    open_only,  // refuses AppKit and accessibility; `open` brings it forward
    never,      // no other process brings it forward (the person still can)
};

struct App {
    pid_t pid = 0;
    std::string name;
    std::string bundle_id;    // empty for processes without a bundle
    std::string bundle_path;  // real path of the .app folder, or empty
    std::string executable;   // real path of the executable
    bool client = false;      // a connected process (the helper), not a scene app
    bool hidden = false;
    std::vector<WindowId> windows;  // the app's windows, front to back
    ElementId focused_window = 0;
    ElementId main_window = 0;
    ElementId focused_element = 0;
    ElementId menu_bar = 0;
    std::optional<Instant> hung_until;
    // A launch still starting up: its windows stay off screen until then.
    std::optional<Instant> windows_shown_at;
    Activation activation = Activation::any;
    double activation_delay = 0;  // seconds from a granted request to being in front
    // A granted activation still under way: when it lands, and who asked.
    std::optional<Instant> activation_due;
    std::string activation_by;
    std::string definition_key;  // which installed definition it was made from

    // Whether it is still starting: its windows are not on screen yet.
    bool starting() const {
        return windows_shown_at && std::chrono::steady_clock::now() < *windows_shown_at;
    }
};

// An application as the scene defines it, running or not: launching makes an `App` of it.
struct AppDefinition {
    std::string key;  // bundle id, or name when it has none
    Json source;      // the scene's object for it
    std::string bundle_path;
    std::string executable;
};

// The person typing on and on: an input every `every` from `from` until `until`. The keys
// go to nothing the desktop shows; only the idle timer sees them.
struct TypingSpell {
    Instant from;
    Instant until;
    std::chrono::steady_clock::duration every;
};

// The front application the person will switch to: after `events_left` more posted events,
// or once `at` has come, whichever is first.
struct PlannedSwitch {
    std::string bundle_id;
    std::optional<std::int64_t> events_left;
    std::optional<Instant> at;
};

// Copies of a generated element whose ids are given out but which are not made yet. The
// builder checks the template by building one copy, `prototype` (without "{n}" filled in or
// an offset, ids from `first`), and leaves the `count` copies, `size` elements each, to be
// made from it when one of them is first looked up: copy i (from 0) has the ids from
// first + i * size, "{n}" as i + 1 and its frames moved by i * (dx, dy). The copies' roots
// are children of `parent`, which lists their ids already.
struct UnmadeCopies {
    std::vector<Element> prototype;
    ElementId first = 0;
    ElementId size = 0;
    std::int64_t count = 0;
    double dx = 0, dy = 0;
    ElementId parent = 0;
    pid_t pid = 0;
    WindowId window = 0;
    bool keyed = false;  // whether the copies have scene keys

    ElementId end() const { return first + size * static_cast<ElementId>(count); }
    bool holds(ElementId id) const { return first <= id && id < end(); }
};

struct Model {
    std::string root;  // folder holding the desktop's file system
    std::vector<Screen> screens;
    Permissions permissions;
    // Whether the platform's image library makes thumbnails; off, the helper's in-process
    // shrinking fails and it falls back to the sips tool.
    bool image_thumbnails = true;
    std::vector<std::string> languages;
    std::vector<AppDefinition> definitions;
    std::map<pid_t, App> apps;  // running processes
    // The elements made so far. Copies of generated elements may still be in `unmade`:
    // `element` makes a batch of them when it is asked for one, through a const model too
    // (they were checked and numbered when described, so making them changes nothing a
    // reader can tell), and code that walks this map itself makes what it needs first
    // (`make_unmade`). Both are guarded, as the whole model is, by its desktop's lock.
    mutable std::map<ElementId, Element> elements;
    mutable std::vector<UnmadeCopies> unmade;  // in the order of their ids
    std::map<WindowId, Window> windows;
    std::vector<WindowId> stacking;  // every window, front to back
    pid_t front_pid = 0;
    Point pointer;
    std::string pasteboard;  // the general pasteboard's text
    Instant last_input{};
    std::optional<TypingSpell> typing;
    std::optional<PlannedSwitch> planned_switch;
    // The keys the person holds down (modifier names as "cmd", "shift", "option", "ctrl",
    // other keys by their key names), and while Command is held after a Tab, the app
    // switcher: the applications in the order it shows them and the one it points at.
    std::set<std::string, std::less<>> held_keys;
    std::vector<pid_t> switcher_apps;
    std::size_t switcher_at = 0;
    EventLog log;
    // Whether clients' read calls are logged too (kind "read").
    bool log_reads = false;
    ElementId next_element = 1;
    WindowId next_window = 1000;
    pid_t next_pid = 700;

    App* app(pid_t pid);
    const App* app(pid_t pid) const;
    Element* element(ElementId id);
    const Element* element(ElementId id) const;
    Window* window(WindowId id);
    const Window* window(WindowId id) const;
    const AppDefinition* definition(std::string_view key) const;

    // Makes the unmade copies `wanted` picks (every batch when it is null).
    void make_unmade(const std::function<bool(const UnmadeCopies&)>& wanted = nullptr) const;

    // Whether the window is on screen now: not minimised or hidden, on this Space, its
    // process running and not hidden.
    bool on_screen(const Window& window) const;
    // The on-screen windows, front to back.
    std::vector<const Window*> on_screen_windows() const;
    // When the last input came, as of `now`: the person's, posted, or the typing spell's.
    Instant last_input_at(Instant now) const;
};

}  // namespace sim
