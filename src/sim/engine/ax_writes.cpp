// Writing attributes: what an application and an element do when an attribute is set, one
// function per attribute found through a table for each kind of element. An element takes
// writes only of the attributes it lists as settable; every accepted write is logged with the
// attribute's value as read before and after it.
#include <algorithm>
#include <charconv>

#include "sim/engine/accessibility.h"
#include "sim/engine/request.h"
#include "sim/engine/text_editing.h"
#include "sim/launch.h"
#include "sim/values.h"

namespace sim {

namespace {

// The attribute as a read sees it; null when it cannot be read.
Json read_now(const Model& m, pid_t pid, ElementId id, std::string_view name) {
    AxResult<Json> value = copy_attribute(m, pid, id, name);
    return value ? std::move(*value) : Json(nullptr);
}

// Logs the write, runs it, and completes the entry with the value read afterwards (the
// entry comes before whatever the write sets off).
template <typename Write>
AxStatus logged_write(Engine& engine, pid_t pid, ElementId id, std::string_view name,
                      const Json& value, bool ignored, Write&& write) {
    Model& m = engine.model();
    Json entry = {{"kind", "set"},     {"pid", pid},     {"element", id},
                  {"attribute", name}, {"value", value}, {"before", read_now(m, pid, id, name)}};
    if (ignored) entry["ignored"] = true;
    const std::uint64_t seq = engine.log(std::move(entry));
    AxStatus done = ignored ? AxStatus{} : write();
    Model& after = engine.model();  // opening a window replaces the model's storage
    // What the write set off may have pushed the entry out of a full log.
    if (Json* logged = after.log.find(seq)) {
        (*logged)["after"] = read_now(after, pid, id, name);
        if (!done) (*logged)["failed"] = done.error().code;
    }
    return done;
}

// --- an application ---

using AppWriter = AxStatus (*)(Engine&, App&, std::string_view name, const Json& value);

struct AppSetter {
    std::string_view name;
    AppWriter set;
};

AxStatus set_frontmost(Engine& engine, App& app, std::string_view, const Json& value) {
    if (!value.is_boolean()) return std::unexpected(kAxIllegalArgument);
    if (value.get<bool>() && engine.model().front_pid != app.pid)
        engine.request_activation(app.pid, {{"by", "accessibility"}});
    return {};
}

// Switches assistive applications flip to make an application build its accessibility
// tree; the desktop's applications always have theirs.
AxStatus note_only(Engine&, App&, std::string_view, const Json&) {
    return {};
}

AxStatus set_hidden(Engine&, App& app, std::string_view, const Json& value) {
    if (!value.is_boolean()) return std::unexpected(kAxAttributeUnsupported);
    app.hidden = value.get<bool>();
    return {};
}

constexpr AppSetter kAppSetters[] = {
    {"AXFrontmost", set_frontmost},
    {"AXManualAccessibility", note_only},
    {"AXEnhancedUserInterface", note_only},
    {"AXHidden", set_hidden},
};

// --- an element ---

// What a write to one element acts on.
struct Written {
    Engine& engine;
    App& app;
    Element& element;
    Window* window;  // the window it belongs to, if any
    bool is_window;  // it is that window's own element
    const Json& value;
};

using ElementWriter = AxStatus (*)(const Written&);

struct ElementSetter {
    std::string_view name;
    ElementWriter set;
};

AxStatus set_focused(const Written& w) {
    if (!w.value.is_boolean()) return std::unexpected(kAxIllegalArgument);
    ElementId id = w.element.id;
    if (w.is_window) {
        if (w.value.get<bool>()) w.app.focused_window = id;
    } else if (w.value.get<bool>()) {
        w.app.focused_element = id;
        if (w.window && w.window->element) w.app.focused_window = w.window->element;
    } else if (w.app.focused_element == id) {
        w.app.focused_element = 0;
    }
    return {};
}

// Every element.
constexpr ElementSetter kElementSetters[] = {
    {"AXFocused", set_focused},
};

AxStatus set_main(const Written& w) {
    if (!w.value.is_boolean()) return std::unexpected(kAxIllegalArgument);
    if (w.value.get<bool>()) {
        w.app.main_window = w.element.id;
        w.app.focused_window = w.element.id;
        raise_window(w.engine.model(), w.window->id);
    }
    return {};
}

AxStatus set_minimised(const Written& w) {
    if (!w.value.is_boolean()) return std::unexpected(kAxIllegalArgument);
    w.window->minimised = w.value.get<bool>();
    return {};
}

// The two numbers of a {"point": [x, y]} or {"size": [w, h]} value.
AxResult<std::pair<double, double>> number_pair(const Json& value) {
    const Json& body = value.is_object() ? value.begin().value() : value;
    if (!value.is_object() || !body.is_array() || body.size() != 2)
        return std::unexpected(kAxIllegalArgument);
    return std::pair{body[0].get<double>(), body[1].get<double>()};
}

// The window moves with its elements.
AxStatus set_position(const Written& w) {
    auto [x, y] = TRY(number_pair(w.value));
    Rect& frame = w.window->frame;
    double dx = x - frame.x, dy = y - frame.y;
    frame.x = x;
    frame.y = y;
    Model& m = w.engine.model();
    m.make_unmade([&](const UnmadeCopies& c) { return c.window == w.window->id; });
    for (auto& [eid, el] : m.elements)
        if (el.window == w.window->id && el.frame) {
            el.frame->x += dx;
            el.frame->y += dy;
        }
    return {};
}

AxStatus set_size(const Written& w) {
    auto [width, height] = TRY(number_pair(w.value));
    w.window->frame.width = width;
    w.window->frame.height = height;
    return {};
}

// A window's own element.
constexpr ElementSetter kWindowSetters[] = {
    {"AXMain", set_main},
    {"AXMinimized", set_minimised},
    {"AXPosition", set_position},
    {"AXSize", set_size},
};

AxStatus set_selected_range(const Written& w) {
    const Json& value = w.value;
    if (!value.is_object() || !value.contains("range")) return std::unexpected(kAxIllegalArgument);
    std::int64_t length = utf16_length(w.element.text("AXValue"));
    std::int64_t loc = std::clamp<std::int64_t>(value["range"][0].get<std::int64_t>(), 0, length);
    std::int64_t len =
        std::clamp<std::int64_t>(value["range"][1].get<std::int64_t>(), 0, length - loc);
    w.element.attributes["AXSelectedTextRange"] = range_value(loc, len);
    return {};
}

// Replaces the selection, as typing does.
AxStatus set_selected_text(const Written& w) {
    if (!w.value.is_string()) return std::unexpected(kAxIllegalArgument);
    w.engine.insert_text(w.element.id, w.value.get<std::string>());
    return {};
}

AxStatus set_value(const Written& w);

// New text puts the insertion point at its end.
AxStatus set_text(const Written& w) {
    if (!w.value.is_string()) return set_value(w);
    remember_for_undo(w.element);
    w.element.attributes["AXValue"] = w.value;
    w.element.attributes["AXSelectedTextRange"] =
        range_value(utf16_length(w.value.get<std::string>()), 0);
    w.engine.run_trigger(w.element.id, "set:AXValue");
    return {};
}

// A text control.
constexpr ElementSetter kTextSetters[] = {
    {"AXSelectedTextRange", set_selected_range},
    {"AXSelectedText", set_selected_text},
    {"AXValue", set_text},
};

// Numeric controls keep a number, within their limits; a string that reads as one is taken
// as one.
AxStatus set_value(const Written& w) {
    Element& e = w.element;
    const Json* current = e.attribute("AXValue");
    Json stored = w.value;
    if (current && current->is_number() && w.value.is_string()) {
        const std::string& text = w.value.get_ref<const std::string&>();
        double d = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (ec != std::errc() || end != text.data() + text.size())
            return std::unexpected(kAxIllegalArgument);
        stored = d;
    }
    if (stored.is_number()) {
        double d = stored.get<double>();
        if (const Json* lo = e.attribute("AXMinValue"); lo && lo->is_number())
            d = std::max(d, lo->get<double>());
        if (const Json* hi = e.attribute("AXMaxValue"); hi && hi->is_number())
            d = std::min(d, hi->get<double>());
        if (stored.is_number_float() || d != stored.get<double>()) stored = d;
    }
    e.attributes["AXValue"] = stored;
    w.engine.run_trigger(e.id, "set:AXValue");
    return {};
}

AxStatus set_selected(const Written& w) {
    if (!w.value.is_boolean()) return std::unexpected(kAxIllegalArgument);
    w.element.attributes["AXSelected"] = w.value;
    w.engine.run_trigger(w.element.id, "set:AXSelected");
    return {};
}

// Any element, after the tables above.
constexpr ElementSetter kValueSetters[] = {
    {"AXValue", set_value},
    {"AXSelected", set_selected},
};

const ElementSetter* setter_for(const Written& w, std::string_view name) {
    if (const ElementSetter* s = find_row(kElementSetters, name)) return s;
    if (w.is_window)
        if (const ElementSetter* s = find_row(kWindowSetters, name)) return s;
    if (is_text_element(w.element))
        if (const ElementSetter* s = find_row(kTextSetters, name)) return s;
    return find_row(kValueSetters, name);
}

}  // namespace

bool application_attribute_settable(std::string_view name) {
    return find_row(kAppSetters, name) != nullptr;
}

AxStatus set_attribute(Engine& engine, pid_t pid, ElementId id, const std::string& name,
                       const Json& value) {
    Model& m = engine.model();
    App* app = m.app(pid);
    if (!app) return std::unexpected(kAxInvalidElement);
    if (id == 0) {
        if (const AppSetter* s = find_row(kAppSetters, name))
            return logged_write(engine, pid, 0, name, value, false,
                                [&] { return s->set(engine, *app, name, value); });
        return std::unexpected(kAxAttributeUnsupported);
    }
    Element* e = m.element(id);
    if (!e || e->pid != pid) return std::unexpected(kAxInvalidElement);
    if (!e->settable.contains(name))
        return std::unexpected(e->attributes.contains(name) || name == "AXFocused"
                                   ? kAxFailure
                                   : kAxAttributeUnsupported);
    Window* window = e->window ? m.window(e->window) : nullptr;
    Written w{engine, *app, *e, window, window && window->element == id, value};
    const ElementSetter* setter = setter_for(w, name);
    bool ignored = e->faults.ignores_writes || (name == "AXFocused" && e->faults.refuses_focus);
    return logged_write(engine, pid, id, name, value, ignored, [&]() -> AxStatus {
        if (setter) return setter->set(w);
        // Any other attribute is stored as it comes, for the scene's behaviours to see.
        e->attributes[name] = value;
        engine.run_trigger(id, "set:" + name);
        return {};
    });
}

}  // namespace sim
