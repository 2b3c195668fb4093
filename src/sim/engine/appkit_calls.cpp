// The window server and AppKit as a process sees them: the window list, screens, languages,
// processes and their activation, the idle timer and the screen-recording permission. One
// function per call, found through `kAppKitCalls`.
#include <algorithm>
#include <chrono>

#include "sim/engine/appkit_coordinates.h"
#include "sim/engine/protocol_areas.h"
#include "sim/engine/request.h"
#include "sim/launch.h"

namespace sim {

namespace {

using AppKitCallFn = Answer (*)(Engine&, const Json& request, const Caller& caller);

// One row of the table that `appkit_call` searches: `name` is compared with the request's op. All
// handlers share one signature, so one that needs neither the request nor the caller still takes
// them, unnamed.
struct AppKitCall {
    std::string_view name;
    AppKitCallFn run;
};

// Shared by the calls that take a pid (`process_path`, `is_application`, `is_active`, `activate`),
// so a bad pid reads the same from each of them.
constexpr const char* kPidMustBeInteger = "bad request: \"pid\" must be an integer";

Answer hello(Engine& engine, const Json&, const Caller& caller) {
    return Answer::of(Json{{"pid", caller.pid}, {"root", engine.model().root}});
}

Answer desktop_root(Engine& engine, const Json&, const Caller&) {
    return Answer::of(engine.model().root);
}

// Both ends of the interval come from the same `now`, so the result does not depend on how long
// the lookup takes. Input 2.5 seconds ago gives 2.5; a last input time later than `now` gives a
// negative difference, which is raised to 0.
Answer idle_seconds(Engine& engine, const Json&, const Caller&) {
    auto now = std::chrono::steady_clock::now();
    std::chrono::duration<double> idle = now - engine.model().last_input_at(now);
    return Answer::of(std::max(idle.count(), 0.0));
}

// The on-screen window list, front to back, written straight as the answer's JSON text
// with keys in the writer's order: with hundreds of windows, building the same answer as
// JSON values first cost more than everything else the helper does to list its
// applications.
Answer window_list(Engine& engine, const Json&, const Caller&) {
    const Model& m = engine.model();
    const bool names = m.permissions.screen_recording.granted;
    // The text is closed by hand at the end of the function, so each appended brace has to
    // balance; with no windows the result is {"array":[]}. The keys stand in alphabetical order,
    // Alpha and Bounds first and SharingState last, and a new key has to go in at its alphabetical
    // place.
    std::string out = R"({"array":[)";
    bool first = true;
    for (const Window* w : m.on_screen_windows()) {
        if (!first) out.push_back(',');
        first = false;
        // May be null when no application has the window's pid. The window is still listed then,
        // only without an owner name.
        const App* owner = m.app(w->pid);
        out.append(R"({"dict":{"kCGWindowAlpha":)");
        common::write_json_double(out, w->alpha);
        out.append(R"(,"kCGWindowBounds":{"dict":{"Height":)");
        common::write_json_double(out, w->frame.height);
        out.append(R"(,"Width":)");
        common::write_json_double(out, w->frame.width);
        out.append(R"(,"X":)");
        common::write_json_double(out, w->frame.x);
        out.append(R"(,"Y":)");
        common::write_json_double(out, w->frame.y);
        // The two leading braces close the bounds and their "dict" wrapper, returning to the
        // window's own keys. The on-screen flag can be a constant because the loop only visits
        // what `on_screen_windows` returns.
        out.append(R"(}},"kCGWindowIsOnscreen":true,"kCGWindowLayer":)");
        out.append(std::to_string(w->layer));
        // Window titles are only shown to processes allowed to record the screen.
        if (names && !w->title.empty()) {
            out.append(R"(,"kCGWindowName":)");
            common::write_json_string(out, w->title);
        }
        out.append(R"(,"kCGWindowNumber":)");
        out.append(std::to_string(w->id));
        // The window's `listed_owner` decides how much of its owner shows: `name_and_pid` gives
        // both keys, `none` gives neither, and anything else gives the pid alone. An empty name is
        // left out rather than written as an empty string.
        if (owner && !owner->name.empty() && w->listed_owner == ListedOwner::name_and_pid) {
            out.append(R"(,"kCGWindowOwnerName":)");
            common::write_json_string(out, owner->name);
        }
        if (w->listed_owner != ListedOwner::none) {
            out.append(R"(,"kCGWindowOwnerPID":)");
            out.append(std::to_string(w->pid));
        }
        out.append(R"(,"kCGWindowSharingState":)");
        // Only a window with a panel carries a sharing type of its own; the others report 1.
        out.append(std::to_string(w->panel ? w->panel->sharing_type : 1));
        out.append("}}");
    }
    out.append("]}");
    return Answer::of_text(std::move(out));
}

Answer capture_allowed(Engine& engine, const Json&, const Caller&) {
    return Answer::of(engine.model().permissions.screen_recording.granted);
}

// Answers the permission as it stood when the call came in, and may change it for later calls.
// With the permission off and `on_prompt` set to grant, the first request answers false and the
// next one true.
Answer capture_request(Engine& engine, const Json&, const Caller&) {
    Permission& perm = engine.model().permissions.screen_recording;
    const bool granted = perm.granted;
    // Logged on each request, even when the permission is already granted; "granted" holds the
    // state before this prompt.
    engine.log({{"kind", "prompt"}, {"permission", "screen_recording"}, {"granted", granted}});
    // A grant takes effect after the asking call: that call still answers the old state.
    if (!granted && perm.on_prompt == PromptOutcome::grant) perm.granted = true;
    return Answer::of(granted);
}

Answer process_path(Engine& engine, const Json& request, const Caller&) {
    std::optional<std::int64_t> pid = req_integer(request, "pid");
    if (!pid) return Answer::fail(kPidMustBeInteger);
    const App* app = engine.model().app(static_cast<pid_t>(*pid));
    // An unknown pid and an application without an executable both answer null, so the caller
    // cannot tell the two apart. Neither counts as a failed request.
    if (!app || app->executable.empty()) return Answer::of(nullptr);
    return Answer::of(app->executable);
}

Answer screens(Engine& engine, const Json&, const Caller&) {
    const Model& m = engine.model();
    Json out = Json::array();
    // Keeps the model's order, which matters because `to_appkit` flips around the height of the
    // first screen. With a first screen 900 high, a visible frame at y 25 and height 800 comes out
    // at y 900 - (25 + 800) = 75.
    for (const Screen& s : m.screens)
        out.push_back({{"frame", appkit_rect(to_appkit(m, s.frame))},
                       {"visible", appkit_rect(to_appkit(m, s.visible_frame))},
                       {"scale", s.backing_scale}});
    return Answer::of(out);
}

Answer languages(Engine& engine, const Json&, const Caller&) {
    Json out = Json::array();
    for (const std::string& tag : engine.model().languages) out.push_back(tag);
    return Answer::of(out);
}

// Whether a process of this pid runs.
Answer is_application(Engine& engine, const Json& request, const Caller&) {
    std::optional<std::int64_t> pid = req_integer(request, "pid");
    if (!pid) return Answer::fail(kPidMustBeInteger);
    return Answer::of(engine.model().app(static_cast<pid_t>(*pid)) != nullptr);
}

Answer is_active(Engine& engine, const Json& request, const Caller&) {
    std::optional<std::int64_t> pid = req_integer(request, "pid");
    if (!pid) return Answer::fail(kPidMustBeInteger);
    const App* app = engine.model().app(static_cast<pid_t>(*pid));
    // The null check comes first, so a pid without an application answers false.
    return Answer::of(app && engine.model().front_pid == app->pid);
}

// Three outcomes: an unknown pid answers false and logs nothing, a `client` application is logged
// here and answers false, and any other goes to `request_activation`, whose result is the answer.
Answer activate(Engine& engine, const Json& request, const Caller&) {
    std::optional<std::int64_t> pid = req_integer(request, "pid");
    if (!pid) return Answer::fail(kPidMustBeInteger);
    App* app = engine.model().app(static_cast<pid_t>(*pid));
    if (!app) return Answer::of(false);
    // Built before the branch because both paths use it. The options are only recorded, as 0 when
    // the request gives no integer, and do not influence the outcome here.
    Json entry = {{"kind", "activate"},
                  {"pid", app->pid},
                  {"by", "appkit"},
                  {"options", req_integer(request, "options").value_or(0)}};
    if (app->client) {  // accessory processes stay in the back
        engine.log(std::move(entry));
        return Answer::of(false);
    }
    // The entry is handed over instead of being logged here, since the engine takes the activation
    // and its record together.
    return Answer::of(engine.request_activation(app->pid, std::move(entry)));
}

// A new call needs a row here to be reachable; the op is the full name, prefix included.
constexpr AppKitCall kAppKitCalls[] = {
    {"hello", hello},
    {"desktop.root", desktop_root},
    {"proc.path", process_path},
    {"cg.idle", idle_seconds},
    {"cg.windows", window_list},
    {"cg.capture_allowed", capture_allowed},
    {"cg.capture_request", capture_request},
    {"ns.screens", screens},
    {"ns.languages", languages},
    {"ns.app", is_application},
    {"ns.active", is_active},
    {"ns.activate", activate},
};

}  // namespace

// An empty optional means only that the op has no row here. A known op with a bad request still
// gets an `Answer`, so the two cases stay distinct for the code that calls this.
std::optional<Answer> appkit_call(Engine& engine, std::string_view op, const Json& request,
                                  const Caller& caller) {
    const AppKitCall* call = find_row(kAppKitCalls, op);
    if (!call) return std::nullopt;
    return call->run(engine, request, caller);
}

}  // namespace sim
