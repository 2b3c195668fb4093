// The person's verbs (docs/control-verbs.md) and the calls of the stand-in system tools: one
// function per verb, found through `kControlVerbs`.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "common/base64.h"
#include "sim/engine/faults.h"
#include "sim/engine/goal_checks.h"
#include "sim/engine/person_keys.h"
#include "sim/engine/person_pointer.h"
#include "sim/engine/protocol_areas.h"
#include "sim/engine/request.h"
#include "sim/launch.h"
#include "sim/render/label_text.h"
#include "sim/screen_renderer.h"
#include "sim/values.h"

namespace sim {

namespace {

using common::Result;

using ControlVerbFn = Result<Json> (*)(Engine&, const Json& request);

struct ControlVerb {
    std::string_view name;
    ControlVerbFn run;
};

std::chrono::steady_clock::duration seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(s));
}

// --- reading the arguments ---

Result<Point> point_arg(const Json& request) {
    std::optional<double> x = req_number(request, "x");
    std::optional<double> y = req_number(request, "y");
    if (!x || !y) return common::fail("bad request: \"x\" and \"y\" must be numbers");
    return Point{*x, *y};
}

Result<double> seconds_arg(const Json& request) {
    std::optional<double> s = req_number(request, "seconds");
    if (!s || *s < 0) return common::fail("bad request: \"seconds\" must be a number ≥ 0");
    return *s;
}

Result<std::string> bundle_arg(const Json& request) {
    std::optional<std::string> bundle = req_string(request, "bundle_id");
    if (!bundle) return common::fail("bad request: \"bundle_id\" must be a string");
    return *bundle;
}

Result<App*> running_app_arg(Model& m, const Json& request) {
    std::optional<pid_t> pid = req_pid(request, "pid");
    App* app = pid ? m.app(*pid) : nullptr;
    if (!app)
        return common::fail("no running application with pid " +
                            (pid ? std::to_string(*pid) : std::string("?")));
    return app;
}

Result<Window*> window_arg(Model& m, const Json& request) {
    std::optional<std::int64_t> id = req_integer(request, "window");
    Window* w = id ? m.window(static_cast<WindowId>(*id)) : nullptr;
    if (!w) return common::fail("no window " + (id ? std::to_string(*id) : std::string("?")));
    return w;
}

bool same_bundle_id(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The running application with this bundle identifier (ASCII case aside), or 0. Of several
// processes sharing it, the front-most: the active one, else the one with the window
// nearest the front, else the first.
pid_t running_with_bundle(const Model& m, const std::string& bundle) {
    auto matches = [&](pid_t pid) {
        const App* app = m.app(pid);
        return app && !app->bundle_id.empty() && same_bundle_id(app->bundle_id, bundle);
    };
    if (matches(m.front_pid)) return m.front_pid;
    for (WindowId id : m.stacking)
        if (const Window* w = m.window(id); w && matches(w->pid)) return w->pid;
    for (const auto& [pid, app] : m.apps)
        if (matches(pid)) return pid;
    return 0;
}

// The installed application with this bundle identifier (ASCII case aside), or null.
const AppDefinition* installed_with_bundle(const Model& m, const std::string& bundle) {
    for (const AppDefinition& d : m.definitions)
        if (!d.bundle_path.empty() && same_bundle_id(d.source.value("bundle_id", ""), bundle))
            return &d;
    return nullptr;
}

// --- what the desktop shows ---

Result<Json> list_apps(Engine& engine, const Json&) {
    const Model& m = engine.model();
    Json out = Json::array();
    for (const auto& [pid, app] : m.apps) {
        Json windows = Json::array();
        for (WindowId w : app.windows) windows.push_back(w);
        Json entry = {{"pid", pid},
                      {"name", app.name},
                      {"bundle_id", app.bundle_id},
                      {"front", m.front_pid == pid},
                      {"hidden", app.hidden},
                      {"hung", engine.hung(pid)},
                      {"windows", windows},
                      {"executable", app.executable}};
        if (app.client) entry["client"] = true;
        out.push_back(std::move(entry));
    }
    return out;
}

Result<Json> list_windows(Engine& engine, const Json&) {
    const Model& m = engine.model();
    Json out = Json::array();
    for (const Window* w : m.on_screen_windows()) {
        const App* owner = m.app(w->pid);
        out.push_back({{"id", w->id},
                       {"pid", w->pid},
                       {"owner", owner ? owner->name : ""},
                       {"title", w->title},
                       {"layer", w->layer},
                       {"alpha", w->alpha},
                       {"bounds", rect_to_array(w->frame)}});
    }
    return out;
}

Json panel_controls(const PanelView& panel, bool buttons) {
    Json out = Json::array();
    for (const PanelControl& c : panel.controls) {
        if (c.button != buttons) continue;
        Json entry = {{"control", c.id}, {"frame", rect_to_array(c.frame)}};
        if (buttons) {
            entry["title"] = c.text;
        } else {
            std::string shown = render::label_shown_text(c.text, c.frame.width, c.line_break_mode);
            entry["text"] = c.text;
            entry["truncated"] = shown != c.text;
            entry["shown_text"] = std::move(shown);
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// Every panel of the client processes, shown or not, front to back.
Result<Json> list_panels(Engine& engine, const Json&) {
    const Model& m = engine.model();
    Json out = Json::array();
    for (WindowId id : m.stacking) {
        const Window* w = m.window(id);
        if (!w || !w->panel) continue;
        const App* owner = m.app(w->pid);
        out.push_back({{"window", w->id},
                       {"pid", w->pid},
                       {"owner", owner ? owner->name : ""},
                       {"shown", m.on_screen(*w)},
                       {"frame", rect_to_array(w->frame)},
                       {"level", w->layer},
                       {"click_through", w->panel->ignores_mouse},
                       {"non_activating", w->panel->non_activating()},
                       {"sharing_type", w->panel->sharing_type},
                       {"collection_behavior", w->panel->collection_behavior},
                       {"labels", panel_controls(*w->panel, false)},
                       {"buttons", panel_controls(*w->panel, true)}});
    }
    return out;
}

Result<Json> list_installed(Engine& engine, const Json&) {
    Json out = Json::array();
    for (const AppDefinition& d : engine.model().definitions) {
        if (d.bundle_path.empty()) continue;
        out.push_back({{"key", d.key},
                       {"name", d.source.value("name", "")},
                       {"bundle_id", d.source.value("bundle_id", "")},
                       {"path", d.bundle_path}});
    }
    return out;
}

Result<Json> read_log(Engine& engine, const Json& request) {
    std::uint64_t since = static_cast<std::uint64_t>(
        std::max<std::int64_t>(req_integer(request, "since").value_or(0), 0));
    return engine.model().log.entries_after(since);
}

Result<Json> pointer_position(Engine& engine, const Json&) {
    const Point& p = engine.model().pointer;
    return Json::array({p.x, p.y});
}

Result<const ScreenRenderer*> installed_renderer() {
    const ScreenRenderer* renderer = screen_renderer();
    if (!renderer) return common::fail("no screen renderer is installed");
    return renderer;
}

Result<Json> jpeg_of(const Model& m, const ScreenRenderer& renderer, RenderRequest render,
                     const Json& request) {
    if (auto q = req_number(request, "quality")) render.jpeg_quality = *q;
    std::string jpeg = TRY(renderer(m, render));
    return Json{{"jpeg", common::base64_encode(jpeg)}};
}

Result<Json> screenshot(Engine& engine, const Json& request) {
    const ScreenRenderer* renderer = TRY(installed_renderer());
    return jpeg_of(engine.model(), *renderer, RenderRequest{}, request);
}

// The whole screen as another process's capture shows it: without the panels whose
// sharing type is none.
Result<Json> capture_screen(Engine& engine, const Json& request) {
    const ScreenRenderer* renderer = TRY(installed_renderer());
    RenderRequest render;
    render.for_other_process = true;
    return jpeg_of(engine.model(), *renderer, render, request);
}

Result<Json> capture_window(Engine& engine, const Json& request) {
    const ScreenRenderer* renderer = TRY(installed_renderer());
    const Model& m = engine.model();
    std::optional<std::int64_t> id = req_integer(request, "window");
    const Window* w = id ? m.window(static_cast<WindowId>(*id)) : nullptr;
    if (!w || !m.on_screen(*w))
        return common::fail("no window " + (id ? std::to_string(*id) : std::string("?")) +
                            " is on screen");
    RenderRequest render;
    render.window = w->id;
    render.for_other_process = true;
    return jpeg_of(m, *renderer, render, request);
}

// --- the person's hands ---

Result<Json> click(Engine& engine, const Json& request) {
    Point p = TRY(point_arg(request));
    std::string button = req_string(request, "button").value_or("left");
    if (button != "left" && button != "right") return common::fail("button must be left or right");
    engine.person_click(p, button == "left" ? 0 : 1,
                        std::max<std::int64_t>(req_integer(request, "count").value_or(1), 1));
    return 0;
}

Result<Json> move_pointer(Engine& engine, const Json& request) {
    Point p = TRY(point_arg(request));
    engine.touch_input();
    engine.model().pointer = p;
    engine.log({{"kind", "person"}, {"action", "move"}, {"x", p.x}, {"y", p.y}});
    return 0;
}

Result<Json> type_text(Engine& engine, const Json& request) {
    std::optional<std::string> text = req_string(request, "text");
    if (!text) return common::fail("bad request: \"text\" must be a string");
    engine.person_type(*text);
    return 0;
}

// The person stops whatever typing they kept up, and their last input is that long ago.
Result<Json> set_idle(Engine& engine, const Json& request) {
    double s = TRY(seconds_arg(request));
    engine.keep_typing(0, {});
    engine.model().last_input = std::chrono::steady_clock::now() - seconds(s);
    return 0;
}

// {"seconds": s, "every_ms": n}: the person types on, an input every n ms (default 100).
Result<Json> keep_typing(Engine& engine, const Json& request) {
    double s = TRY(seconds_arg(request));
    double every = req_number(request, "every_ms").value_or(100);
    if (!(every >= 1)) return common::fail("bad request: \"every_ms\" must be a number ≥ 1");
    engine.keep_typing(s, seconds(every / 1000));
    engine.log({{"kind", "person"}, {"action", "typing"}, {"seconds", s}, {"every_ms", every}});
    return 0;
}

Result<Json> bring_to_front(Engine& engine, const Json& request) {
    std::string bundle = TRY(bundle_arg(request));
    pid_t found = engine.person_brings_to_front(bundle);
    if (!found) return common::fail("no running application with bundle identifier " + bundle);
    engine.reopen(found);
    return Json{{"pid", found}, {"launched", false}};
}

// {"bundle_id", "events": n} and/or {"seconds": s}: the person will bring that application
// to the front after n more posted events, or s seconds from now, whichever comes first.
// A new plan replaces the one before.
Result<Json> plan_front_switch(Engine& engine, const Json& request) {
    Model& m = engine.model();
    std::string bundle = TRY(bundle_arg(request));
    if (!running_with_bundle(m, bundle))
        return common::fail("no running application with bundle identifier " + bundle);
    PlannedSwitch plan{bundle, req_integer(request, "events"), std::nullopt};
    if (request.contains("events") && (!plan.events_left || *plan.events_left < 0))
        return common::fail("bad request: \"events\" must be an integer ≥ 0");
    if (request.contains("seconds"))
        plan.at = std::chrono::steady_clock::now() + seconds(TRY(seconds_arg(request)));
    if (!plan.events_left && !plan.at)
        return common::fail("bad request: front_after needs \"events\" or \"seconds\"");
    Json entry = {{"kind", "person"}, {"action", "front_after"}, {"bundle_id", bundle}};
    if (plan.events_left) entry["events"] = *plan.events_left;
    if (request.contains("seconds")) entry["seconds"] = request["seconds"];
    engine.log(std::move(entry));
    if (plan.events_left == 0) {
        m.planned_switch.reset();
        engine.person_brings_to_front(bundle);
        return 0;
    }
    m.planned_switch = std::move(plan);
    return 0;
}

// The process a cover window belongs to: the running one named by "owner" (a pid), else the
// desktop's own Cover application, started on first use.
Result<pid_t> cover_owner(Model& m, const Json& request) {
    if (request.contains("owner")) {
        std::optional<pid_t> pid = req_pid(request, "owner");
        if (!pid || !m.app(*pid))
            return common::fail("bad request: \"owner\" must be the pid of a running process");
        return *pid;
    }
    for (const auto& [pid, app] : m.apps)
        if (app.bundle_id == "com.nivra.sim.cover") return pid;
    App app;
    while (m.apps.contains(m.next_pid)) ++m.next_pid;
    app.pid = m.next_pid++;
    app.name = "Cover";
    app.bundle_id = "com.nivra.sim.cover";
    app.executable = m.root + "/usr/libexec/Cover";
    pid_t cover = app.pid;
    m.apps.emplace(cover, std::move(app));
    return cover;
}

// The person's stand-in window of another application, in front over a rectangle: an
// ordinary window unless "layer" puts it on a higher level (a floating panel's 3, a status
// item's 25), where raising the windows below never moves it behind them.
Result<Json> cover(Engine& engine, const Json& request) {
    std::optional<double> x = req_number(request, "x"), y = req_number(request, "y"),
                          w = req_number(request, "w"), h = req_number(request, "h");
    if (!x || !y || !w || !h || *w <= 0 || *h <= 0)
        return common::fail("bad request: cover needs x, y and a positive w and h");
    std::optional<std::int64_t> layer = req_integer(request, "layer");
    if (request.contains("layer") && (!layer || *layer < -1000 || *layer > 1000))
        return common::fail("bad request: \"layer\" must be an integer from -1000 to 1000");
    std::optional<std::string> title = req_string(request, "title");
    if (request.contains("title") && !title)
        return common::fail("bad request: \"title\" must be a string");
    Model& m = engine.model();
    pid_t cover = TRY(cover_owner(m, request));
    Json source = {{"title", title.value_or("Cover")},
                   {"frame", Json::array({*x, *y, *w, *h})},
                   {"layer", layer.value_or(0)},
                   {"focused", false},
                   {"main", false}};
    WindowId id = TRY(open_window(m, cover, source, "cover"));
    raise_window(m, id);
    engine.log({{"kind", "person"},
                {"action", "cover"},
                {"window", id},
                {"pid", cover},
                {"layer", layer.value_or(0)}});
    return Json{{"window", id}, {"pid", cover}};
}

// --- the person's applications and windows ---

Result<Json> hang(Engine& engine, const Json& request) {
    App* app = TRY(running_app_arg(engine.model(), request));
    double s = TRY(seconds_arg(request));
    app->hung_until = std::chrono::steady_clock::now() + seconds(s);
    engine.log({{"kind", "hang"}, {"pid", app->pid}, {"seconds", s}});
    return 0;
}

Result<Json> hide_app(Engine& engine, const Json& request) {
    App* app = TRY(running_app_arg(engine.model(), request));
    app->hidden = true;
    engine.log({{"kind", "hide"}, {"pid", app->pid}});
    return 0;
}

Result<Json> quit_app(Engine& engine, const Json& request) {
    App* app = TRY(running_app_arg(engine.model(), request));
    pid_t pid = app->pid;
    engine.log({{"kind", "quit"}, {"pid", pid}});
    terminate_app(engine.model(), pid);
    return 0;
}

// The same application again from its scene description, with a new pid.
Result<Json> relaunch_app(Engine& engine, const Json& request) {
    Model& m = engine.model();
    App* app = TRY(running_app_arg(m, request));
    pid_t pid = app->pid;
    std::string key = app->definition_key;
    bool was_front = m.front_pid == pid;
    engine.log({{"kind", "relaunch"}, {"pid", pid}});
    terminate_app(m, pid);
    const AppDefinition* d = m.definition(key);
    if (!d) return common::fail("the application has no definition to relaunch from");
    pid_t fresh = TRY(start_app(m, *d));
    if (was_front) activate_app(m, fresh);
    engine.log(
        {{"kind", "launch"}, {"pid", fresh}, {"bundle_id", d->source.value("bundle_id", "")}});
    return Json{{"pid", fresh}};
}

Result<Json> minimise_a_window(Engine& engine, const Json& request) {
    Window* w = TRY(window_arg(engine.model(), request));
    engine.log({{"kind", "person"}, {"action", "minimise"}, {"window", w->id}, {"pid", w->pid}});
    w->minimised = req_bool(request, "on").value_or(true);
    return 0;
}

Result<Json> close_a_window(Engine& engine, const Json& request) {
    Window* w = TRY(window_arg(engine.model(), request));
    engine.log({{"kind", "person"}, {"action", "close"}, {"window", w->id}, {"pid", w->pid}});
    close_window(engine.model(), w->id);
    return 0;
}

// --- the person's settings ---

Result<Json> set_permission(Engine& engine, const Json& request) {
    std::optional<std::string> name = req_string(request, "name");
    std::optional<bool> on = req_bool(request, "on");
    if (!name || !on) return common::fail("bad request: \"name\" and \"on\" are required");
    Permissions& permissions = engine.model().permissions;
    Permission* perm = *name == "accessibility"      ? &permissions.accessibility
                       : *name == "screen_recording" ? &permissions.screen_recording
                                                     : nullptr;
    if (!perm) return common::fail("permission must be accessibility or screen_recording");
    perm->granted = *on;
    engine.log({{"kind", "permission"}, {"name", *name}, {"granted", *on}});
    return 0;
}

// {"thumbnails": bool} switches thumbnailing; the answer is the current setting.
Result<Json> image_library(Engine& engine, const Json& request) {
    Model& m = engine.model();
    if (request.contains("thumbnails")) {
        std::optional<bool> on = req_bool(request, "thumbnails");
        if (!on) return common::fail("bad request: \"thumbnails\" must be a boolean");
        if (m.image_thumbnails != *on) engine.log({{"kind", "image_library"}, {"thumbnails", *on}});
        m.image_thumbnails = *on;
    }
    return Json{{"thumbnails", m.image_thumbnails}};
}

Result<Json> set_languages(Engine& engine, const Json& request) {
    auto tags = request.find("tags");
    if (tags == request.end() || !tags->is_array())
        return common::fail("bad request: \"tags\" must be an array of strings");
    std::vector<std::string> out;
    for (const Json& t : *tags) {
        if (!t.is_string() || t.get<std::string>().empty())
            return common::fail("bad request: every language tag is a non-empty string");
        out.push_back(t.get<std::string>());
    }
    engine.model().languages = std::move(out);
    engine.log({{"kind", "language"}, {"tags", *tags}});
    return 0;
}

// --- the applications' faults and state ---

// The element of a running application named by its AXIdentifier ("identifier") or its
// scene key ("key").
Result<Element*> named_element_arg(Model& m, const Json& request) {
    App* app = TRY(running_app_arg(m, request));
    std::optional<std::string> identifier = req_string(request, "identifier");
    std::optional<std::string> key = req_string(request, "key");
    if (!identifier && !key)
        return common::fail("bad request: name the element by \"identifier\" or \"key\"");
    m.make_unmade([&](const UnmadeCopies& c) { return c.pid == app->pid; });
    for (auto& [id, e] : m.elements)
        if (e.pid == app->pid &&
            (identifier ? e.text("AXIdentifier") == *identifier : e.key == *key))
            return &e;
    return common::fail("no element " + (identifier ? *identifier : *key) + " in " + app->name);
}

// {"pid", "identifier" | "key", "faults": {...}}: the element's faults from now on ({}
// clears them); answers the element's id.
Result<Json> set_faults(Engine& engine, const Json& request) {
    Element* e = TRY(named_element_arg(engine.model(), request));
    auto faults = request.find("faults");
    if (faults == request.end()) return common::fail("bad request: \"faults\" is required");
    auto read = read_faults(*faults);
    if (!read) return common::fail(read.error().context("bad request: faults"));
    e->faults = std::move(*read);
    engine.log({{"kind", "faults"}, {"pid", e->pid}, {"element", e->id}, {"faults", *faults}});
    return e->id;
}

// The pasteboard's text; {"text": t} puts t there first, as copying in another app would.
Result<Json> pasteboard(Engine& engine, const Json& request) {
    Model& m = engine.model();
    if (request.contains("text")) {
        std::optional<std::string> text = req_string(request, "text");
        if (!text) return common::fail("bad request: \"text\" must be a string");
        m.pasteboard = *text;
    }
    return m.pasteboard;
}

// How many requests of each op the desktop answered ({"op": count}); "reset": true starts
// the counts again after answering.
Result<Json> call_counts(Engine& engine, const Json& request) {
    Json out = Json::object();
    for (const auto& [op, n] : engine.call_counts()) out[op] = n;
    if (req_bool(request, "reset").value_or(false)) engine.call_counts().clear();
    return out;
}

// --- the stand-in tools' calls ---

// `open -b`: the running application, else the installed one launched, activated.
Result<Json> open_application(Engine& engine, const Json& request) {
    Model& m = engine.model();
    std::string bundle = TRY(bundle_arg(request));
    pid_t found = running_with_bundle(m, bundle);
    bool launched = false;
    if (!found) {
        const AppDefinition* d = installed_with_bundle(m, bundle);
        if (!d) return common::fail("no application with bundle identifier " + bundle);
        found = TRY(start_app(m, *d));
        launched = true;
        engine.log({{"kind", "launch"}, {"pid", found}, {"bundle_id", m.app(found)->bundle_id}});
    }
    if (engine.request_activation(found, {{"by", "open"}}) && !launched) engine.reopen(found);
    return Json{{"pid", found}, {"launched", launched}};
}

Result<Json> tool_ran(Engine& engine, const Json& request) {
    std::optional<std::string> tool = req_string(request, "tool");
    if (!tool) return common::fail("bad request: \"tool\" must be a string");
    Json entry = {
        {"kind", "tool"}, {"tool", *tool}, {"args", request.value("args", Json::array())}};
    if (auto pid = req_pid(request, "pid")) entry["pid"] = *pid;
    engine.log(std::move(entry));
    return 0;
}

Result<Json> open_url(Engine& engine, const Json& request) {
    std::optional<std::string> url = req_string(request, "url");
    if (!url) return common::fail("bad request: \"url\" must be a string");
    engine.log({{"kind", "open_url"}, {"url", *url}});
    return 0;
}

Result<Json> find_bundle(Engine& engine, const Json& request) {
    std::string bundle = TRY(bundle_arg(request));
    Json out = Json::array();
    for (const AppDefinition& d : engine.model().definitions)
        if (!d.bundle_path.empty() && d.source.value("bundle_id", "") == bundle)
            out.push_back(d.bundle_path);
    return out;
}

constexpr ControlVerb kControlVerbs[] = {
    // what the desktop shows
    {"apps", list_apps},
    {"windows", list_windows},
    {"panels", list_panels},
    {"installed", list_installed},
    {"log", read_log},
    {"pointer", pointer_position},
    {"screenshot", screenshot},
    // the person's hands
    {"click", click},
    {"move", move_pointer},
    {"type", type_text},
    {"idle", set_idle},
    {"typing", keep_typing},
    {"front", bring_to_front},
    {"front_after", plan_front_switch},
    {"cover", cover},
    {"key", person_key},
    {"drag", person_drag},
    {"scroll", person_scroll},
    // the person's applications and windows
    {"hang", hang},
    {"hide", hide_app},
    {"quit", quit_app},
    {"relaunch", relaunch_app},
    {"minimise", minimise_a_window},
    {"close", close_a_window},
    // the person's settings
    {"permission", set_permission},
    {"image_library", image_library},
    {"language", set_languages},
    // the applications' faults and state
    {"fault", set_faults},
    {"pasteboard", pasteboard},
    {"calls", call_counts},
    {"check", check_goals},
    // the stand-in tools
    {"launch", open_application},
    {"open.url", open_url},
    {"find.bundle", find_bundle},
    {"capture.screen", capture_screen},
    {"capture.window", capture_window},
    {"tool.ran", tool_ran},
};

}  // namespace

std::optional<Answer> control_verb(Engine& engine, std::string_view op, const Json& request,
                                   const Caller&) {
    const ControlVerb* verb = find_row(kControlVerbs, op);
    if (!verb) return std::nullopt;
    return Answer::from(verb->run(engine, request));
}

}  // namespace sim
