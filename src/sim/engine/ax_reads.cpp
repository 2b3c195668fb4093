// Reading attributes: what the system-wide element, an application and an element answer,
// one function per attribute found through a table for each kind of element.
#include <optional>

#include "sim/engine/accessibility.h"
#include "sim/engine/request.h"
#include "sim/engine/text_editing.h"
#include "sim/secure_text.h"
#include "sim/values.h"

namespace sim {

namespace {

// The ids share one pid and are not checked against the model, so the caller passes only ids of
// that application. An empty list gives an empty array, not an error.
Json element_array(pid_t pid, const std::vector<ElementId>& ids) {
    Json items = Json::array();
    for (ElementId id : ids) items.push_back(element_value(pid, id));
    return Json{{"array", std::move(items)}};
}

// --- the system-wide element ---

using SystemReader = AxResult<Json> (*)(const Model&);

struct SystemAttribute {
    std::string_view name;
    SystemReader read;
};

AxResult<Json> system_role(const Model&) {
    return "AXSystemWide";
}

// Id 0 in the answer names the application itself. When no application has the front pid there is
// no value, which differs from the attribute being unsupported.
AxResult<Json> focused_application(const Model& m) {
    const App* front = m.app(m.front_pid);
    if (!front) return std::unexpected(kAxNoValue);
    return element_value(front->pid, 0);
}

AxResult<Json> system_focused_element(const Model& m) {
    const App* front = m.app(m.front_pid);
    if (!front || !front->focused_element) return std::unexpected(kAxNoValue);
    return element_value(front->pid, front->focused_element);
}

// The system-wide element answers these names and nothing else; `copy_attribute` reports the rest
// as unsupported.
constexpr SystemAttribute kSystemAttributes[] = {
    {"AXRole", system_role},
    {"AXFocusedApplication", focused_application},
    {"AXFocusedUIElement", system_focused_element},
};

// --- an application ---

using AppReader = AxResult<Json> (*)(const Model&, const App&);

struct AppAttribute {
    std::string_view name;
    AppReader read;
};

// The application's windows on this Space, front to back; none while it is still
// starting and its windows are not on screen yet.
std::vector<ElementId> window_elements(const Model& m, const App& app) {
    std::vector<ElementId> windows;
    // An empty list, so AXWindows of a starting application succeeds with no entries and
    // AXChildren still gets the menu bar if there is one.
    if (app.starting()) return windows;
    for (WindowId w : app.windows)
        if (const Window* win = m.window(w); win && win->element && !win->other_space)
            windows.push_back(win->element);
    return windows;
}

// An id of 0 and an id whose element is gone both read as no value, so a leftover id never reaches
// the caller.
AxResult<Json> element_or_none(const Model& m, const App& app, ElementId e) {
    if (!e || !m.element(e)) return std::unexpected(kAxNoValue);
    return element_value(app.pid, e);
}

constexpr AppAttribute kAppAttributes[] = {
    {"AXRole", [](const Model&, const App&) -> AxResult<Json> { return "AXApplication"; }},
    {"AXRoleDescription", [](const Model&, const App&) -> AxResult<Json> { return "application"; }},
    {"AXTitle", [](const Model&, const App& app) -> AxResult<Json> { return app.name; }},
    {"AXFrontmost",
     [](const Model& m, const App& app) -> AxResult<Json> { return m.front_pid == app.pid; }},
    {"AXHidden", [](const Model&, const App& app) -> AxResult<Json> { return app.hidden; }},
    {"AXEnabled", [](const Model&, const App&) -> AxResult<Json> { return true; }},
    {"AXWindows",
     [](const Model& m, const App& app) -> AxResult<Json> {
         return element_array(app.pid, window_elements(m, app));
     }},
    // The windows, then the menu bar.
    {"AXChildren",
     [](const Model& m, const App& app) -> AxResult<Json> {
         std::vector<ElementId> children = window_elements(m, app);
         if (app.menu_bar) children.push_back(app.menu_bar);
         return element_array(app.pid, children);
     }},
    {"AXFocusedWindow",
     [](const Model& m, const App& app) {
         // `focused_window` holds the id of the window's element, not its window number. Passing 0
         // while the application starts makes `element_or_none` answer no value, in step with the
         // empty AXWindows list of that time.
         return element_or_none(m, app, app.starting() ? 0 : app.focused_window);
     }},
    {"AXMainWindow",
     [](const Model& m, const App& app) {
         return element_or_none(m, app, app.starting() ? 0 : app.main_window);
     }},
    {"AXFocusedUIElement",
     [](const Model& m, const App& app) { return element_or_none(m, app, app.focused_element); }},
    {"AXMenuBar",
     [](const Model& m, const App& app) { return element_or_none(m, app, app.menu_bar); }},
};

// --- an element ---

// What a read of one element sees.
struct Seen {
    // References into the model, put together by `copy_attribute` for a single read and not meant
    // to outlive it.
    const App& app;
    const Element& element;
    const Window* window;  // the window it belongs to, if any
    // True only when `window` is not null. `frame_of` and the window attributes rely on this and
    // dereference `window` without a check.
    bool is_window;        // it is that window's own element
};

using ElementReader = AxResult<Json> (*)(const Seen&);

struct ElementAttribute {
    std::string_view name;
    ElementReader read;
};

// A window's frame is the window's; other elements may have none.
std::optional<Rect> frame_of(const Seen& s) {
    return s.is_window ? std::optional<Rect>(s.window->frame) : s.element.frame;
}

AxResult<Json> position(const Seen& s) {
    std::optional<Rect> frame = frame_of(s);
    // An element without a frame does not support the attribute at all, rather than having no
    // value; AXSize and AXFrame answer the same way.
    if (!frame) return std::unexpected(kAxAttributeUnsupported);
    return point_value(frame->x, frame->y);
}

AxResult<Json> size(const Seen& s) {
    std::optional<Rect> frame = frame_of(s);
    if (!frame) return std::unexpected(kAxAttributeUnsupported);
    return size_value(frame->width, frame->height);
}

AxResult<Json> frame(const Seen& s) {
    std::optional<Rect> frame = frame_of(s);
    if (!frame) return std::unexpected(kAxAttributeUnsupported);
    return Json{{"rect", rect_to_array(*frame)}};
}

// Serves both AXWindow and AXTopLevelUIElement. For a window's own element the answer is that same
// element.
AxResult<Json> window(const Seen& s) {
    if (!s.window || !s.window->element) return std::unexpected(kAxNoValue);
    return element_value(s.app.pid, s.window->element);
}

AxResult<Json> focused(const Seen& s) {
    ElementId id = s.element.id;
    // A window compares with the application's focused window and returns here, so a stored
    // AXFocused claim has no effect on it.
    if (s.is_window) return s.app.focused_window == id;
    // A scene may give an element a focus claim of its own, as applications with stale
    // focus flags do; the application's focused element is unaffected.
    const Json* claim = s.element.attribute("AXFocused");
    // A claim can only add focus: a stored true makes an unfocused element read as focused, but a
    // stored false does not hide the real focus.
    return s.app.focused_element == id || (claim && claim->is_boolean() && claim->get<bool>());
}

// Every element.
constexpr ElementAttribute kElementAttributes[] = {
    {"AXPosition", position},
    {"AXSize", size},
    {"AXFrame", frame},
    {"AXChildren",
     [](const Seen& s) -> AxResult<Json> { return element_array(s.app.pid, s.element.children); }},
    {"AXParent",
     [](const Seen& s) -> AxResult<Json> { return element_value(s.app.pid, s.element.parent); }},
    {"AXWindow", window},
    {"AXTopLevelUIElement", window},
    {"AXFocused", focused},
};

// A window's own element.
constexpr ElementAttribute kWindowAttributes[] = {
    {"AXTitle", [](const Seen& s) -> AxResult<Json> { return s.window->title; }},
    {"AXMain", [](const Seen& s) -> AxResult<Json> { return s.app.main_window == s.element.id; }},
    {"AXMinimized", [](const Seen& s) -> AxResult<Json> { return s.window->minimised; }},
};

AxResult<Json> selected_text(const Seen& s) {
    std::string value = s.element.text("AXValue");
    // The selection counts UTF-16 units while the string is UTF-8, so both ends are converted to
    // byte offsets before cutting. In "aéb" a selection at 1 of length 1 runs from byte 1 to byte
    // 3, because é takes two bytes, and yields "é".
    auto [loc, len] = text_selection(s.element);
    std::size_t from = utf8_offset_of_utf16(value, loc);
    std::size_t to = utf8_offset_of_utf16(value, loc + len);
    std::string selected = value.substr(from, to - from);
    // Masked after cutting, since the offsets were worked out on the stored text.
    return is_secure_field(s.element) ? secure_bullets(selected) : selected;
}

// A secure field's value reads as bullets, whoever asks.
AxResult<Json> secure_value(const Seen& s) {
    const Json* stored = s.element.attribute("AXValue");
    if (!stored || stored->is_null()) return std::unexpected(kAxNoValue);
    // Only strings are turned into bullets; a stored value of another type is returned as it is.
    if (!stored->is_string()) return *stored;
    return secure_bullets(stored->get_ref<const std::string&>());
}

// A text control.
constexpr ElementAttribute kTextAttributes[] = {
    {"AXNumberOfCharacters",
     [](const Seen& s) -> AxResult<Json> { return utf16_length(s.element.text("AXValue")); }},
    {"AXSelectedTextRange",
     [](const Seen& s) -> AxResult<Json> {
         auto [loc, len] = text_selection(s.element);
         return range_value(loc, len);
     }},
    {"AXSelectedText", selected_text},
    {"AXVisibleCharacterRange",
     [](const Seen& s) -> AxResult<Json> {
         // The whole text counts as visible, from 0 to its length in UTF-16 units.
         return range_value(0, utf16_length(s.element.text("AXValue")));
     }},
};

// The first match wins: attributes of every element, then those of a window, then those of a text
// control, then the stored ones. A computed attribute thus hides a stored one of the same name, so
// a stored AXPosition is never returned.
AxResult<Json> element_attribute(const Seen& s, std::string_view name) {
    if (const ElementAttribute* a = find_row(kElementAttributes, name)) return a->read(s);
    if (s.is_window)
        if (const ElementAttribute* a = find_row(kWindowAttributes, name)) return a->read(s);
    if (is_text_element(s.element))
        if (const ElementAttribute* a = find_row(kTextAttributes, name)) return a->read(s);
    // Must stay ahead of the stored lookup below, which would otherwise hand out a secure field's
    // text unmasked.
    if (name == "AXValue" && is_secure_field(s.element)) return secure_value(s);
    if (const Json* stored = s.element.attribute(name)) {
        // A stored null means the element has the attribute but no value for it now, while a name
        // that is not stored at all is unsupported.
        if (stored->is_null()) return std::unexpected(kAxNoValue);
        return *stored;
    }
    return std::unexpected(kAxAttributeUnsupported);
}

}  // namespace

// The one entry point for reads: "ax.get" and "ax.getm" come through here, and so do the before
// and after values in the write log. It picks the table by target: system-wide for pid 0 and id 0,
// the application for id 0, otherwise the element.
AxResult<Json> copy_attribute(const Model& m, pid_t pid, ElementId id, std::string_view name) {
    if (pid == 0 && id == 0) {
        if (const SystemAttribute* a = find_row(kSystemAttributes, name)) return a->read(m);
        return std::unexpected(kAxAttributeUnsupported);
    }
    const App* app = m.app(pid);
    if (!app) return std::unexpected(kAxInvalidElement);
    if (id == 0) {
        if (const AppAttribute* a = find_row(kAppAttributes, name)) return a->read(m, *app);
        return std::unexpected(kAxAttributeUnsupported);
    }
    const Element* e = m.element(id);
    // Ids are looked up across the whole model, so the owner has to be compared too; otherwise one
    // application's pid could read another's element.
    if (!e || e->pid != pid) return std::unexpected(kAxInvalidElement);
    // If the window is gone from the model this is null, and the element is read as one without a
    // window.
    const Window* window = e->window ? m.window(e->window) : nullptr;
    // An element is the window's own when the window names it as its `element`; merely belonging
    // to the window is not enough.
    return element_attribute(Seen{*app, *e, window, window && window->element == id}, name);
}

}  // namespace sim
