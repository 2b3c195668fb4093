// Accessibility requests: reading and writing attributes, actions, hit testing.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "sim/engine.h"
#include "sim/launch.h"
#include "sim/values.h"

namespace sim {

namespace {

// These are the AXError numbers of the macOS accessibility API. They reach the client through
// ax_error, so their values are part of the protocol and cannot be renumbered.
constexpr std::int32_t kInvalidElement = -25202;
constexpr std::int32_t kFailure = -25200;
constexpr std::int32_t kIllegalArgument = -25201;
constexpr std::int32_t kAttributeUnsupported = -25205;
constexpr std::int32_t kActionUnsupported = -25206;
constexpr std::int32_t kApiDisabled = -25211;
constexpr std::int32_t kNoValue = -25212;

// A stored selection range makes any element a text control, whatever its role. Reading and
// writing attributes both branch on this, so it decides whether the selection attributes are
// worked out from the text.
bool is_text_element(const Element& e) {
    std::string role = e.role();
    return role == "AXTextField" || role == "AXTextArea" || role == "AXComboBox" ||
           role == "AXSearchField" || e.attributes.contains("AXSelectedTextRange");
}

Json element_array(pid_t pid, const std::vector<ElementId>& ids) {
    Json items = Json::array();
    for (ElementId id : ids) items.push_back(element_value(pid, id));
    return Json{{"array", std::move(items)}};
}

// Gives a range that is valid for the current text. Without a stored range it is a caret at the
// end, so reading the selection of an untouched field still has an answer.
std::pair<std::int64_t, std::int64_t> selection_of(const Element& e) {
    const Json* range = e.attribute("AXSelectedTextRange");
    std::int64_t length = utf16_length(e.text("AXValue"));
    if (!range || !range->is_object() || !range->contains("range")) return {length, 0};
    std::int64_t loc = (*range)["range"][0].get<std::int64_t>();
    std::int64_t len = (*range)["range"][1].get<std::int64_t>();
    loc = std::clamp<std::int64_t>(loc, 0, length);
    // Bounded by the clamped location, so this has to come second. For 4 units of text, a stored
    // (6, 2) becomes (4, 0).
    len = std::clamp<std::int64_t>(len, 0, length - loc);
    return {loc, len};
}

}  // namespace

// Answers from the live state of the application and window first and falls back on the element's
// stored attributes last. A stored AXTitle on a window's element is therefore hidden by the
// window's own title. kNoValue means the attribute exists but is empty now; kAttributeUnsupported
// means the element does not have it.
Answer Engine::copy_attribute(pid_t pid, ElementId id, const std::string& name) const {
    const App* app = m_.app(pid);
    if (pid == 0 && id == 0) {  // the system-wide element
        const App* front = m_.app(m_.front_pid);
        if (name == "AXRole") return Answer::of("AXSystemWide");
        if (name == "AXFocusedApplication") {
            if (!front) return Answer::ax_error(kNoValue);
            return Answer::of(element_value(front->pid, 0));
        }
        if (name == "AXFocusedUIElement") {
            if (!front || !front->focused_element) return Answer::ax_error(kNoValue);
            return Answer::of(element_value(front->pid, front->focused_element));
        }
        return Answer::ax_error(kAttributeUnsupported);
    }
    if (!app) return Answer::ax_error(kInvalidElement);
    if (id == 0) {
        if (name == "AXRole") return Answer::of("AXApplication");
        if (name == "AXRoleDescription") return Answer::of("application");
        if (name == "AXTitle") return Answer::of(app->name);
        if (name == "AXFrontmost") return Answer::of(m_.front_pid == pid);
        if (name == "AXHidden") return Answer::of(app->hidden);
        if (name == "AXEnabled") return Answer::of(true);
        // Windows without an element or on another space are left out, both here and from
        // AXChildren, which uses the same list.
        std::vector<ElementId> windows;
        for (WindowId w : app->windows)
            if (const Window* win = m_.window(w); win && win->element && !win->other_space)
                windows.push_back(win->element);
        if (name == "AXWindows") return Answer::of(element_array(pid, windows));
        if (name == "AXChildren") {
            // The menu bar is a child of the application but not a window, so it is added after
            // AXWindows has been answered.
            if (app->menu_bar) windows.push_back(app->menu_bar);
            return Answer::of(element_array(pid, windows));
        }
        // Ids kept by the application can be 0 or point to an element that is gone; both read as
        // having no value.
        auto element_or_none = [&](ElementId e) {
            if (!e || !m_.element(e)) return Answer::ax_error(kNoValue);
            return Answer::of(element_value(pid, e));
        };
        if (name == "AXFocusedWindow") return element_or_none(app->focused_window);
        if (name == "AXMainWindow") return element_or_none(app->main_window);
        if (name == "AXFocusedUIElement") return element_or_none(app->focused_element);
        if (name == "AXMenuBar") return element_or_none(app->menu_bar);
        return Answer::ax_error(kAttributeUnsupported);
    }
    const Element* e = m_.element(id);
    // An element is valid only together with its own process, so a pair that mixes one
    // application's pid with another's element is refused.
    if (!e || e->pid != pid) return Answer::ax_error(kInvalidElement);
    const Window* window = e->window ? m_.window(e->window) : nullptr;
    // True for the element that stands for the window itself, not for those inside it. Its frame,
    // title, focus and minimised state come from the Window, which set_attribute changes.
    bool is_window = window && window->element == id;
    if (name == "AXPosition" || name == "AXSize" || name == "AXFrame") {
        std::optional<Rect> frame = is_window ? std::optional<Rect>(window->frame) : e->frame;
        // An element without a frame reports position and size as unsupported, not as zeros.
        if (!frame) return Answer::ax_error(kAttributeUnsupported);
        if (name == "AXPosition") return Answer::of(point_value(frame->x, frame->y));
        if (name == "AXSize") return Answer::of(size_value(frame->width, frame->height));
        return Answer::of(Json{{"rect", rect_to_array(*frame)}});
    }
    if (name == "AXChildren") return Answer::of(element_array(pid, e->children));
    // A parent of 0 comes out as the application, since id 0 is its element.
    if (name == "AXParent") return Answer::of(element_value(pid, e->parent));
    if (name == "AXWindow" || name == "AXTopLevelUIElement") {
        // Elements outside any window, or in one that has no element of its own, have no value
        // here.
        if (!window || !window->element) return Answer::ax_error(kNoValue);
        return Answer::of(element_value(pid, window->element));
    }
    if (name == "AXFocused") {
        if (is_window) return Answer::of(app->focused_window == id);
        // A scene may give an element a focus claim of its own, as applications with stale
        // focus flags do; the application's focused element is unaffected.
        const Json* claim = e->attribute("AXFocused");
        return Answer::of(app->focused_element == id ||
                          (claim && claim->is_boolean() && claim->get<bool>()));
    }
    if (is_window) {
        if (name == "AXTitle") return Answer::of(window->title);
        if (name == "AXMain") return Answer::of(app->main_window == id);
        if (name == "AXMinimized") return Answer::of(window->minimised);
    }
    if (is_text_element(*e)) {
        std::string value = e->text("AXValue");
        if (name == "AXNumberOfCharacters") return Answer::of(utf16_length(value));
        // Computed on each read instead of returning the stored range, so the answer fits the text
        // even if the range was set for a longer one.
        auto [loc, len] = selection_of(*e);
        if (name == "AXSelectedTextRange") return Answer::of(range_value(loc, len));
        if (name == "AXSelectedText") {
            // Offsets are converted from UTF-16 units to UTF-8 bytes before the cut. An empty
            // selection gives an empty string, not an error.
            std::size_t from = utf8_offset_of_utf16(value, loc);
            std::size_t to = utf8_offset_of_utf16(value, loc + len);
            return Answer::of(value.substr(from, to - from));
        }
        if (name == "AXVisibleCharacterRange")
            return Answer::of(range_value(0, utf16_length(value)));
    }
    if (const Json* stored = e->attribute(name)) {
        // A stored null is how an element has an attribute without a value; an attribute not
        // stored at all is unsupported.
        if (stored->is_null()) return Answer::ax_error(kNoValue);
        return Answer::of(*stored);
    }
    return Answer::ax_error(kAttributeUnsupported);
}

// Returns nothing on success and an AX error code otherwise. The application element has a fixed
// set of attributes; any other element must list the name as settable. What follows depends on the
// order: focus, then window state, then text, then values in general, with plain storage last.
std::optional<std::int32_t> Engine::set_attribute(pid_t pid, ElementId id, const std::string& name,
                                                  const Json& value) {
    App* app = m_.app(pid);
    if (!app) return kInvalidElement;
    // Built once here but written by the branches that accept the request, so a set on an unknown
    // or unsettable attribute leaves no entry.
    Json logged = {
        {"kind", "set"}, {"pid", pid}, {"element", id}, {"attribute", name}, {"value", value}};
    if (id == 0) {
        if (name == "AXFrontmost") {
            if (!value.is_boolean()) return kIllegalArgument;
            log(logged);
            // Activating the front application again changes nothing and logs no activation.
            // Setting false is accepted, but does not send the application back.
            if (value.get<bool>() && m_.front_pid != pid) {
                activate_app(m_, pid);
                log({{"kind", "activate"}, {"pid", pid}, {"by", "accessibility"}});
            }
            return std::nullopt;
        }
        // Accepted and logged as a success, though nothing in the model changes.
        if (name == "AXManualAccessibility" || name == "AXEnhancedUserInterface") {
            log(logged);
            return std::nullopt;
        }
        if (name == "AXHidden" && value.is_boolean()) {
            log(logged);
            app->hidden = value.get<bool>();
            return std::nullopt;
        }
        return kAttributeUnsupported;
    }
    Element* e = m_.element(id);
    if (!e || e->pid != pid) return kInvalidElement;
    if (!e->settable.contains(name)) {
        // An attribute that can be read but not set fails with kFailure; a name the element does
        // not know is unsupported. AXFocused counts as known because it is readable even when it
        // is not stored.
        return e->attributes.contains(name) || name == "AXFocused" ? kFailure
                                                                   : kAttributeUnsupported;
    }
    Window* window = e->window ? m_.window(e->window) : nullptr;
    bool is_window = window && window->element == id;
    // From here on the request is logged before its value is examined, so one refused for a wrong
    // type is in the log too.
    log(logged);
    if (name == "AXFocused") {
        if (!value.is_boolean()) return kIllegalArgument;
        if (is_window) {
            if (value.get<bool>()) app->focused_window = id;
        } else if (value.get<bool>()) {
            app->focused_element = id;
            // Focus inside a window takes the window along, which keeps focused_window in step
            // with focused_element.
            if (window && window->element) app->focused_window = window->element;
        } else if (app->focused_element == id) {
            // Clearing focus counts only for the element that holds it; for another one the
            // request succeeds without effect.
            app->focused_element = 0;
        }
        return std::nullopt;
    }
    if (is_window) {
        if (name == "AXMain") {
            if (!value.is_boolean()) return kIllegalArgument;
            if (value.get<bool>()) {
                // Becoming the main window also gives it focus and raises it. Setting false
                // succeeds and changes nothing, since another window has to take the place.
                app->main_window = id;
                app->focused_window = id;
                raise_window(m_, window->id);
            }
            return std::nullopt;
        }
        if (name == "AXMinimized") {
            if (!value.is_boolean()) return kIllegalArgument;
            window->minimised = value.get<bool>();
            return std::nullopt;
        }
        if (name == "AXPosition" || name == "AXSize") {
            // A point or size arrives as an object around a two-number array, and its first entry
            // is taken whatever its key. The choice keeps begin().value() from being called on a
            // value that is not an object, which the next line then refuses.
            const Json& body = value.is_object() ? value.begin().value() : value;
            if (!value.is_object() || !body.is_array() || body.size() != 2) return kIllegalArgument;
            double a = body[0].get<double>(), b = body[1].get<double>();
            if (name == "AXPosition") {
                // The shift has to be taken before the frame is overwritten. Elements keep
                // absolute screen frames, so each one in the window moves by the same amount.
                // Moving a window from (100, 50) to (130, 40) gives dx 30 and dy -10, and a button
                // at (110, 60) goes to (140, 50).
                double dx = a - window->frame.x, dy = b - window->frame.y;
                window->frame.x = a;
                window->frame.y = b;
                for (auto& [eid, el] : m_.elements)
                    if (el.window == window->id && el.frame) {
                        el.frame->x += dx;
                        el.frame->y += dy;
                    }
            } else {
                // Resizing changes just the window; the frames of the elements inside stay where
                // they are.
                window->frame.width = a;
                window->frame.height = b;
            }
            return std::nullopt;
        }
    }
    if (is_text_element(*e)) {
        std::string text = e->text("AXValue");
        if (name == "AXSelectedTextRange") {
            if (!value.is_object() || !value.contains("range")) return kIllegalArgument;
            std::int64_t length = utf16_length(text);
            std::int64_t loc =
                std::clamp<std::int64_t>(value["range"][0].get<std::int64_t>(), 0, length);
            std::int64_t len =
                std::clamp<std::int64_t>(value["range"][1].get<std::int64_t>(), 0, length - loc);
            // Stored already clamped to the current text. selection_of clamps again when reading,
            // so the range still fits if the text gets shorter later.
            e->attributes["AXSelectedTextRange"] = range_value(loc, len);
            return std::nullopt;
        }
        if (name == "AXSelectedText") {
            if (!value.is_string()) return kIllegalArgument;
            // Replaces the selection by the same path as typing, so it leaves an undo step, an
            // "insert" entry beside the "set" one, and a caret behind the new text.
            insert_text(id, value.get<std::string>());
            return std::nullopt;
        }
        if (name == "AXValue" && value.is_string()) {
            e->attributes["AXValue"] = value;
            // The old selection belonged to the old text, so the caret moves to the end of the new
            // one. It is set before the trigger, which then sees both.
            e->attributes["AXSelectedTextRange"] =
                range_value(utf16_length(value.get<std::string>()), 0);
            run_trigger(id, "set:AXValue");
            return std::nullopt;
        }
    }
    if (name == "AXValue") {
        const Json* current = e->attribute("AXValue");
        // Numeric controls keep a number; a string that reads as one is taken as one.
        Json stored = value;
        if (current && current->is_number() && value.is_string()) {
            const std::string& text = value.get_ref<const std::string&>();
            double d = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
            // The whole string has to be a number: "12.5" is stored as 12.5, while "12px" stops at
            // the p and is refused. Empty text is refused as well.
            if (ec != std::errc() || end != text.data() + text.size()) return kIllegalArgument;
            stored = d;
        }
        // Limits apply only where the element stores them as numbers. The minimum is applied
        // first, so the maximum wins should the two contradict each other.
        if (stored.is_number()) {
            double d = stored.get<double>();
            if (const Json* lo = e->attribute("AXMinValue"); lo && lo->is_number())
                d = std::max(d, lo->get<double>());
            if (const Json* hi = e->attribute("AXMaxValue"); hi && hi->is_number())
                d = std::min(d, hi->get<double>());
            // An integer within the limits keeps its type; one that had to be moved becomes a
            // floating-point number. With a maximum of 10, 7 stays the integer 7 and 15 becomes
            // 10.0.
            if (stored.is_number_float() || d != stored.get<double>()) stored = d;
        }
        e->attributes["AXValue"] = stored;
        run_trigger(id, "set:AXValue");
        return std::nullopt;
    }
    if (name == "AXSelected") {
        if (!value.is_boolean()) return kIllegalArgument;
        e->attributes["AXSelected"] = value;
        run_trigger(id, "set:AXSelected");
        return std::nullopt;
    }
    // Other settable attributes are stored as given, without a type check, and fire a trigger
    // named after them, such as "set:AXExpanded".
    e->attributes[name] = value;
    run_trigger(id, "set:" + name);
    return std::nullopt;
}

// Returns nothing on success. The checks run from the outside in: the process, the application
// element, which has no actions, the element's owner, then its list of actions. Names outside that
// list are refused before anything is logged.
std::optional<std::int32_t> Engine::perform_action(pid_t pid, ElementId id,
                                                   const std::string& action) {
    App* app = m_.app(pid);
    if (!app) return kInvalidElement;
    if (id == 0) return kActionUnsupported;
    Element* e = m_.element(id);
    if (!e || e->pid != pid) return kInvalidElement;
    if (std::find(e->actions.begin(), e->actions.end(), action) == e->actions.end())
        return kActionUnsupported;
    // Logged before the enabled test, so an attempt on a disabled control is recorded although it
    // fails.
    log({{"kind", "action"},
         {"pid", pid},
         {"element", id},
         {"action", action},
         {"role", e->role()},
         {"title", e->text("AXTitle")}});
    if (const Json* enabled = e->attribute("AXEnabled");
        enabled && enabled->is_boolean() && !enabled->get<bool>())
        return kFailure;
    // The control's standard effect comes first, so the trigger runs on the state it leaves
    // behind.
    builtin_action(*e, action);
    run_trigger(id, action);
    return std::nullopt;
}

// Walks down from root one level per pass, to a child that contains the point, until no child
// does. The root's own frame is not tested: callers have already found its window under the point,
// and get the root back when nothing inside is hit.
ElementId Engine::deepest_at(ElementId root, Point p) const {
    ElementId found = root;
    for (;;) {
        const Element* e = m_.element(found);
        if (!e) return found;
        ElementId next = 0;
        // Later children are drawn over earlier ones.
        for (auto it = e->children.rbegin(); it != e->children.rend() && !next; ++it) {
            const Element* child = m_.element(*it);
            if (!child) continue;
            if (child->frame) {
                // A child whose frame misses the point is skipped with all its descendants, even
                // if one of them reaches outside that frame.
                if (child->frame->contains(p.x, p.y)) next = *it;
            } else if (ElementId inner = deepest_at(*it, p); inner != *it) {
                next = inner;  // a frameless group: look through it
            }
        }
        if (!next) return found;
        found = next;
    }
}

// Only looks at the windows of the given process. 0 means that none with an element is there; it
// cannot be taken for the application element, which hit testing does not return.
ElementId Engine::element_at(pid_t pid, Point p) const {
    const Window* w = window_at(p, pid, false);
    if (!w || !w->element) return 0;
    return deepest_at(w->element, p);
}

Answer Engine::ax_request(const std::string& op, const Json& request) {
    // Stands before the permission check below, since a client without access must still be able
    // to ask for it.
    if (op == "ax.trusted") {
        bool prompt = req_bool(request, "prompt").value_or(false);
        Permission& perm = m_.permissions.accessibility;
        // Taken before the prompt, so the call that gets access granted still answers false and
        // the next one answers true.
        bool granted = perm.granted;
        if (prompt) {
            log({{"kind", "prompt"}, {"permission", "accessibility"}, {"granted", granted}});
            if (!granted && perm.on_prompt == PromptOutcome::grant) perm.granted = true;
        }
        return Answer::of(granted);
    }
    // Without the permission each of the remaining operations fails alike, before the request's
    // element is even read.
    if (!m_.permissions.accessibility.granted) return Answer::ax_error(kApiDisabled);
    std::optional<std::pair<pid_t, ElementId>> el = req_element(request, "el");
    if (!el) return Answer::fail("bad request: \"el\" must be [pid, element]");
    auto [pid, id] = *el;
    // A hung application gives no answer at all, not an error, so the caller is left waiting as
    // with a real one. The system-wide element, pid 0, belongs to no application and is exempt.
    if (pid != 0 && hung(pid)) return Answer::none();
    if (op == "ax.get") {
        std::optional<std::string> attr = req_string(request, "attr");
        if (!attr) return Answer::fail("bad request: \"attr\" must be a string");
        return copy_attribute(pid, id, *attr);
    }
    if (op == "ax.getm") {
        auto names = request.find("attrs");
        if (names == request.end() || !names->is_array())
            return Answer::fail("bad request: \"attrs\" must be an array of strings");
        // A bad element fails the request as a whole; otherwise each attribute in the list would
        // carry the same error. With pid 0 only id 0 exists, and any other pid has to be a known
        // application.
        if (pid == 0 ? id != 0 : !m_.app(pid)) return Answer::ax_error(kInvalidElement);
        if (id != 0) {
            const Element* e = m_.element(id);
            if (!e || e->pid != pid) return Answer::ax_error(kInvalidElement);
        }
        Json values = Json::array();
        for (const Json& name : *names) {
            if (!name.is_string()) {
                // An error takes its place in the array, so the answers stay in step with the
                // names asked for.
                values.push_back(error_value(kIllegalArgument));
                continue;
            }
            Answer a = copy_attribute(pid, id, name.get<std::string>());
            // One unsupported attribute does not spoil the rest: its code becomes an entry of its
            // own, with kFailure when the answer holds neither a value nor a code.
            values.push_back(a.value ? std::move(*a.value) : error_value(a.ax.value_or(kFailure)));
        }
        return Answer::of(Json{{"array", std::move(values)}});
    }
    if (op == "ax.set") {
        std::optional<std::string> attr = req_string(request, "attr");
        auto value = request.find("value");
        if (!attr || value == request.end())
            return Answer::fail("bad request: \"attr\" and \"value\" are required");
        // What check_value rejects does not reach set_attribute, which reads the numbers inside
        // ranges, points and sizes without testing their types.
        if (auto checked = check_value(*value); !checked)
            return Answer::fail(checked.error().context("bad request: value").render());
        if (auto code = set_attribute(pid, id, *attr, *value)) return Answer::ax_error(*code);
        return Answer::of(0);
    }
    if (op == "ax.settable") {
        std::optional<std::string> attr = req_string(request, "attr");
        if (!attr) return Answer::fail("bad request: \"attr\" must be a string");
        if (!m_.app(pid)) return Answer::ax_error(kInvalidElement);
        // Has to list the same names that set_attribute accepts for id 0, or a client would be
        // told wrongly what it can set.
        if (id == 0)
            return Answer::of(*attr == "AXFrontmost" || *attr == "AXManualAccessibility" ||
                              *attr == "AXEnhancedUserInterface" || *attr == "AXHidden");
        const Element* e = m_.element(id);
        if (!e || e->pid != pid) return Answer::ax_error(kInvalidElement);
        return Answer::of(e->settable.contains(*attr));
    }
    if (op == "ax.act") {
        std::optional<std::string> action = req_string(request, "action");
        if (!action) return Answer::fail("bad request: \"action\" must be a string");
        if (auto code = perform_action(pid, id, *action)) return Answer::ax_error(*code);
        return Answer::of(0);
    }
    if (op == "ax.actions") {
        if (!m_.app(pid)) return Answer::ax_error(kInvalidElement);
        Json names = Json::array();
        // The application element answers with an empty list, in line with perform_action, which
        // refuses each action on it.
        if (id != 0) {
            const Element* e = m_.element(id);
            if (!e || e->pid != pid) return Answer::ax_error(kInvalidElement);
            for (const std::string& a : e->actions) names.push_back(a);
        }
        return Answer::of(Json{{"array", std::move(names)}});
    }
    if (op == "ax.at") {
        std::optional<double> x = req_number(request, "x");
        std::optional<double> y = req_number(request, "y");
        if (!x || !y) return Answer::fail("bad request: \"x\" and \"y\" must be numbers");
        Point p{*x, *y};
        // pid 0 asks for whatever window is at the point, and the answer names the process that
        // owns it. A real pid restricts the search to that application's windows.
        if (pid == 0) {
            const Window* w = window_at(p, std::nullopt, false);
            if (!w || !w->element) return Answer::ax_error(kNoValue);
            return Answer::of(element_value(w->pid, deepest_at(w->element, p)));
        }
        if (!m_.app(pid)) return Answer::ax_error(kInvalidElement);
        ElementId found = element_at(pid, p);
        if (!found) return Answer::ax_error(kNoValue);
        return Answer::of(element_value(pid, found));
    }
    if (op == "ax.window_id") {
        if (!m_.app(pid)) return Answer::ax_error(kInvalidElement);
        const Element* e = id ? m_.element(id) : nullptr;
        if (id && (!e || e->pid != pid)) return Answer::ax_error(kInvalidElement);
        // The application element and elements outside any window are valid but have no window, so
        // they get kIllegalArgument; an unknown or foreign id was already turned away as invalid.
        if (!e || !e->window) return Answer::ax_error(kIllegalArgument);
        return Answer::of(e->window);
    }
    return Answer::fail("unknown request \"" + op + "\"");
}

}  // namespace sim
