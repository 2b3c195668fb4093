// The platform's accessibility calls: one function per call, found through `kAxCalls`.
// Every call but "ax.trusted" names an element ("el": [pid, id]) and is refused while the
// accessibility permission is off; a hung application answers none of them.
#include "sim/engine/accessibility.h"
#include "sim/engine/faults.h"
#include "sim/engine/protocol_areas.h"
#include "sim/engine/request.h"
#include "sim/values.h"

namespace sim {

namespace {

// The element a call acts on.
struct AxTarget {
    // Pid 0 with id 0 is the system-wide element. With any other pid, id 0 stands for the
    // application itself.
    pid_t pid = 0;
    ElementId id = 0;
};

using AxCallFn = Answer (*)(Engine&, AxTarget el, const Json& request);

// One row of `kAxCalls`. The target arrives already parsed by `ax_call`, so the handlers do not
// read "el" themselves.
struct AxCall {
    std::string_view name;
    AxCallFn run;
};

// The application of the target, and its element when it is not the application itself.
AxResult<const Element*> target_element(const Model& m, AxTarget el) {
    // The result has three forms: an error, a null pointer for the application itself, or an
    // element. Callers therefore check the result first and then the pointer before they
    // dereference it.
    if (!m.app(el.pid)) return std::unexpected(kAxInvalidElement);
    if (el.id == 0) return nullptr;
    const Element* e = m.element(el.id);
    // An id that exists but belongs to another application is as invalid as one that does not
    // exist.
    if (!e || e->pid != el.pid) return std::unexpected(kAxInvalidElement);
    return e;
}

// Whether this process is trusted for accessibility; "prompt" asks the person.
Answer is_trusted(Engine& engine, const Json& request) {
    bool prompt = req_bool(request, "prompt").value_or(false);
    Permission& perm = engine.model().permissions.accessibility;
    // Copied before the prompt can change it, so the call that brings about the grant still
    // answers false and the next one answers true. Without "prompt" nothing is logged or changed.
    bool granted = perm.granted;
    if (prompt) {
        engine.log({{"kind", "prompt"}, {"permission", "accessibility"}, {"granted", granted}});
        if (!granted && perm.on_prompt == PromptOutcome::grant) perm.granted = true;
    }
    return Answer::of(granted);
}

Answer get(Engine& engine, AxTarget el, const Json& request) {
    std::optional<std::string> attr = req_string(request, "attr");
    if (!attr) return Answer::fail("bad request: \"attr\" must be a string");
    // No `target_element` check is needed before this, because `copy_attribute` tells the
    // system-wide element, applications and elements apart and reports invalid ones itself.
    return Answer::from(copy_attribute(engine.model(), el.pid, el.id, *attr));
}

// Several attributes at once: each value, or its error as a value.
Answer get_many(Engine& engine, AxTarget el, const Json& request) {
    auto names = request.find("attrs");
    if (names == request.end() || !names->is_array())
        return Answer::fail("bad request: \"attrs\" must be an array of strings");
    const Model& m = engine.model();
    // Checked once up front so that an invalid target fails the whole call instead of filling the
    // array with the same error. [0, 0] passes and [0, 5] does not; for other pids only an error
    // counts, and the null pointer for an application passes.
    if (el.pid == 0 ? el.id != 0 : !target_element(m, el))
        return Answer::ax_error(kAxInvalidElement);
    Json values = Json::array();
    // Each name yields exactly one entry, in the order asked, so the caller can match values by
    // position. For an application, ["AXRole", 7, "AXNope"] gives "AXApplication", an
    // illegal-argument error and an unsupported-attribute error.
    for (const Json& name : *names) {
        if (!name.is_string()) {
            values.push_back(error_value(kAxIllegalArgument.code));
            continue;
        }
        AxResult<Json> value = copy_attribute(m, el.pid, el.id, name.get_ref<const std::string&>());
        values.push_back(value ? std::move(*value) : error_value(value.error().code));
    }
    return Answer::of(Json{{"array", std::move(values)}});
}

Answer set(Engine& engine, AxTarget el, const Json& request) {
    std::optional<std::string> attr = req_string(request, "attr");
    auto value = request.find("value");
    if (!attr || value == request.end())
        return Answer::fail("bad request: \"attr\" and \"value\" are required");
    // Runs before `set_attribute`, so a value rejected here reaches neither a writer nor the log
    // and counts as a bad request, not as an accessibility error.
    if (auto checked = check_value(*value); !checked)
        return Answer::fail(checked.error().context("bad request: value"));
    return Answer::from(set_attribute(engine, el.pid, el.id, *attr, *value));
}

Answer is_settable(Engine& engine, AxTarget el, const Json& request) {
    std::optional<std::string> attr = req_string(request, "attr");
    if (!attr) return Answer::fail("bad request: \"attr\" must be a string");
    AxResult<const Element*> e = target_element(engine.model(), el);
    if (!e) return Answer::ax_error(e.error());
    // An application's settable attributes are a fixed table shared by all applications, while an
    // element carries its own `settable` list, the one `set_attribute` consults before it writes.
    if (!*e) return Answer::of(application_attribute_settable(*attr));
    return Answer::of((*e)->settable.contains(*attr));
}

Answer act(Engine& engine, AxTarget el, const Json& request) {
    std::optional<std::string> action = req_string(request, "action");
    if (!action) return Answer::fail("bad request: \"action\" must be a string");
    return Answer::from(perform_action(engine, el.pid, el.id, *action));
}

Answer action_names(Engine& engine, AxTarget el, const Json&) {
    AxResult<const Element*> e = target_element(engine.model(), el);
    if (!e) return Answer::ax_error(e.error());
    Json names = Json::array();
    // The application itself has no element to list actions from, so it answers an empty array and
    // not an error.
    if (*e)
        for (const std::string& a : (*e)->actions) names.push_back(a);
    return Answer::of(Json{{"array", std::move(names)}});
}

// The element under a point: of one application, or of any (the system-wide element).
Answer element_at_point(Engine& engine, AxTarget el, const Json& request) {
    std::optional<double> x = req_number(request, "x");
    std::optional<double> y = req_number(request, "y");
    if (!x || !y) return Answer::fail("bad request: \"x\" and \"y\" must be numbers");
    Point p{*x, *y};
    // Only the pid of the target counts in this call; its id is not looked at. For pid 0 the
    // window under the point is found first and then the deepest element inside it, and the answer
    // carries the pid of that window's application.
    if (el.pid == 0) {
        const Window* w = engine.window_at(p, std::nullopt, false);
        if (!w || !w->element) return Answer::ax_error(kAxNoValue);
        return Answer::of(element_value(w->pid, engine.deepest_at(w->element, p)));
    }
    if (!engine.model().app(el.pid)) return Answer::ax_error(kAxInvalidElement);
    ElementId found = engine.element_at(el.pid, p);
    // Element id 0 means nothing was found. It must not go into the answer, where id 0 would name
    // the application itself.
    if (!found) return Answer::ax_error(kAxNoValue);
    return Answer::of(element_value(el.pid, found));
}

// The window server's number of the element's window.
Answer window_id(Engine& engine, AxTarget el, const Json&) {
    AxResult<const Element*> e = target_element(engine.model(), el);
    if (!e) return Answer::ax_error(e.error());
    // The application itself and an element that belongs to no window both end here, as an illegal
    // argument.
    if (!*e || !(*e)->window) return Answer::ax_error(kAxIllegalArgument);
    return Answer::of((*e)->window);
}

// "ax.trusted" has no row because it takes no target and must work while the permission is off;
// `ax_call` handles it before the lookup.
constexpr AxCall kAxCalls[] = {
    {"ax.get", get},
    {"ax.getm", get_many},
    {"ax.set", set},
    {"ax.settable", is_settable},
    {"ax.act", act},
    {"ax.actions", action_names},
    {"ax.at", element_at_point},
    {"ax.window_id", window_id},
};

}  // namespace

// The order of the checks decides which answer wins: permission, then the shape of "el", then a
// hung application, and only then the table. An unknown "ax." op is therefore refused like a known
// one while the permission is off, and gives an empty optional only after the earlier checks pass.
std::optional<Answer> ax_call(Engine& engine, std::string_view op, const Json& request,
                              const Caller&) {
    if (!op.starts_with("ax.")) return std::nullopt;
    // Has to come before the permission check, or a process without the permission could never ask
    // for it.
    if (op == "ax.trusted") return is_trusted(engine, request);
    if (!engine.model().permissions.accessibility.granted) return Answer::ax_error(kAxApiDisabled);
    std::optional<std::pair<pid_t, ElementId>> el = req_element(request, "el");
    if (!el) return Answer::fail("bad request: \"el\" must be [pid, element]");
    AxTarget target{el->first, el->second};
    // Pid 0 is left out because the system-wide element belongs to no single application that
    // could hang.
    if (target.pid != 0 && engine.hung(target.pid)) return Answer::none();
    const AxCall* call = find_row(kAxCalls, op);
    if (!call) return std::nullopt;
    // Injected faults belong to elements, so system-wide and application targets skip this. A
    // missing element, or one of another application, passes through for the handler to report.
    // The fault is looked up by the op without its "ax." prefix: "ax.get" becomes "get".
    if (target.pid != 0 && target.id != 0)
        if (Element* e = engine.model().element(target.id); e && e->pid == target.pid)
            if (std::optional<AxError> fault = injected_error(engine, *e, op.substr(3)))
                return Answer::ax_error(*fault);
    return call->run(engine, target, request);
}

}  // namespace sim
