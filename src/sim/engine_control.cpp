// The person's verbs and the calls of the stand-in system tools.
#include <chrono>

#include "sim/base64.h"
#include "sim/engine.h"
#include "sim/launch.h"
#include "sim/screen_renderer.h"
#include "sim/values.h"

namespace sim {

namespace {

// The range is checked before narrowing: 4294967297 cast to a 32-bit pid would become 1 and
// address the wrong process. A missing, negative or too large value gives nullopt, which callers
// treat as no pid.
std::optional<pid_t> pid_arg(const Json& request) {
    std::optional<std::int64_t> pid = req_integer(request, "pid");
    if (!pid || *pid < 0 || *pid > INT32_MAX) return std::nullopt;
    return static_cast<pid_t>(*pid);
}

}  // namespace

// Picks the branch by `op` and returns from it, so at most one request is handled per call.
// Commands with nothing to report answer 0, and bad arguments come back as a failure with a
// message instead of an exception.
Answer Engine::control_request(const std::string& op, const Json& request) {
    if (op == "apps") {
        Json out = Json::array();
        for (const auto& [pid, app] : m_.apps) {
            Json windows = Json::array();
            for (WindowId w : app.windows) windows.push_back(w);
            Json entry = {{"pid", pid},
                          {"name", app.name},
                          {"bundle_id", app.bundle_id},
                          {"front", m_.front_pid == pid},
                          {"hidden", app.hidden},
                          {"hung", hung(pid)},
                          {"windows", windows},
                          {"executable", app.executable}};
            // The key is present just for clients, so a reader should treat its absence as false.
            if (app.client) entry["client"] = true;
            out.push_back(std::move(entry));
        }
        return Answer::of(out);
    }
    if (op == "windows") {
        Json out = Json::array();
        for (const Window* w : m_.on_screen_windows()) {
            const App* owner = m_.app(w->pid);
            // A window whose app cannot be found is still listed, with an empty owner.
            out.push_back({{"id", w->id},
                           {"pid", w->pid},
                           {"owner", owner ? owner->name : ""},
                           {"title", w->title},
                           {"layer", w->layer},
                           {"alpha", w->alpha},
                           {"bounds", rect_to_array(w->frame)}});
        }
        return Answer::of(out);
    }
    if (op == "installed") {
        Json out = Json::array();
        for (const AppDefinition& d : m_.definitions) {
            // Having a bundle path is what makes a definition count as installed. "launch" and
            // "find.bundle" apply the same test, so the three must change together.
            if (d.bundle_path.empty()) continue;
            out.push_back({{"key", d.key},
                           {"name", d.source.value("name", "")},
                           {"bundle_id", d.source.value("bundle_id", "")},
                           {"path", d.bundle_path}});
        }
        return Answer::of(out);
    }
    if (op == "log") {
        // Negative values are raised to 0 before the cast; -1 would otherwise become the largest
        // unsigned number and hide every entry.
        std::uint64_t since = static_cast<std::uint64_t>(
            std::max<std::int64_t>(req_integer(request, "since").value_or(0), 0));
        Json out = Json::array();
        // `since` is exclusive: with 5, the answer starts at entry 6. A caller can poll by passing
        // the last sequence number it has seen, and 0 or no value asks from the start.
        for (const LogEntry& entry : m_.log)
            if (entry.seq > since) out.push_back(entry.fields);
        return Answer::of(out);
    }
    if (op == "screenshot" || op == "capture.window") {
        // The renderer is installed separately and may be absent, which is an ordinary failure
        // here and not a broken state.
        const ScreenRenderer* renderer = screen_renderer();
        if (!renderer) return Answer::fail("no screen renderer is installed");
        RenderRequest render;
        if (op == "capture.window") {
            std::optional<std::int64_t> id = req_integer(request, "window");
            const Window* w = id ? m_.window(static_cast<WindowId>(*id)) : nullptr;
            // Existing is not enough for a capture: a window that is not on screen is refused with
            // the same message as an unknown id.
            if (!w || !m_.on_screen(*w))
                return Answer::fail("no window " + (id ? std::to_string(*id) : std::string("?")) +
                                    " is on screen");
            // A plain "screenshot" leaves this field at its default, which is the one difference
            // between the two requests from here on.
            render.window = w->id;
        }
        if (auto q = req_number(request, "quality")) render.jpeg_quality = *q;
        common::Result<std::string> jpeg = (*renderer)(m_, render);
        if (!jpeg) return Answer::fail(jpeg.error().render());
        // JPEG bytes are not valid UTF-8 text, which JSON strings require, so they travel as
        // base64.
        return Answer::of(Json{{"jpeg", base64_encode(*jpeg)}});
    }
    if (op == "click" || op == "move") {
        std::optional<double> x = req_number(request, "x");
        std::optional<double> y = req_number(request, "y");
        if (!x || !y) return Answer::fail("bad request: \"x\" and \"y\" must be numbers");
        // A move updates the pointer and the log directly; it does not go through person_click, so
        // no button is involved.
        if (op == "move") {
            touch_input();
            m_.pointer = {*x, *y};
            log({{"kind", "person"}, {"action", "move"}, {"x", *x}, {"y", *y}});
            return Answer::of(0);
        }
        std::string button = req_string(request, "button").value_or("left");
        if (button != "left" && button != "right")
            return Answer::fail("button must be left or right");
        // Button 0 is left and 1 is right. A count that is missing, zero or negative becomes a
        // single click.
        person_click({*x, *y}, button == "left" ? 0 : 1,
                     std::max<std::int64_t>(req_integer(request, "count").value_or(1), 1));
        return Answer::of(0);
    }
    if (op == "type") {
        std::optional<std::string> text = req_string(request, "text");
        if (!text) return Answer::fail("bad request: \"text\" must be a string");
        person_type(*text);
        return Answer::of(0);
    }
    if (op == "idle") {
        std::optional<double> seconds = req_number(request, "seconds");
        if (!seconds || *seconds < 0)
            return Answer::fail("bad request: \"seconds\" must be a number ≥ 0");
        // Idle time is simulated by moving the last input into the past: 30 seconds makes it look
        // as if the person last acted half a minute ago. The cast is needed because a duration in
        // fractional seconds does not convert implicitly to the clock's integer ticks.
        m_.last_input = std::chrono::steady_clock::now() -
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(*seconds));
        return Answer::of(0);
    }
    // Both requests bring an app to the front by bundle identifier; "launch" may also start it,
    // while "front" fails if it is not running.
    if (op == "front" || op == "launch") {
        std::optional<std::string> bundle = req_string(request, "bundle_id");
        if (!bundle) return Answer::fail("bad request: \"bundle_id\" must be a string");
        pid_t found = 0;
        // Apps without an identifier are skipped, so an empty request cannot match them. With
        // several instances the first in the map's order is taken.
        for (const auto& [pid, app] : m_.apps)
            if (!app.bundle_id.empty() && app.bundle_id == *bundle && !found) found = pid;
        bool launched = false;
        if (!found && op == "launch") {
            // Reached when no instance is running. A definition without a bundle path is refused
            // as if it did not exist, in line with what "installed" lists.
            const AppDefinition* d = m_.definition(*bundle);
            if (!d || d->bundle_path.empty())
                return Answer::fail("no application with bundle identifier " + *bundle);
            // An app opened later takes the scene's "launch_delay" to show its windows. Read
            // before launching: the launch replaces the model that `d` points into.
            const double delay = d->source.value("launch_delay", 0.0);
            common::Result<pid_t> pid = launch_app(m_, *d);
            if (!pid) return Answer::fail(pid.error().render());
            found = *pid;
            launched = true;
            if (delay > 0) {
                // The pid is answered at once while the windows get a later time: a delay of 1.5
                // sets it 1.5 seconds from now. Without a positive delay the field is left as
                // launch_app set it.
                m_.app(found)->windows_shown_at =
                    std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(delay));
            }
            log({{"kind", "launch"}, {"pid", found}, {"bundle_id", *bundle}});
        }
        // A launch has either set `found` or returned by now, so this failure belongs to "front".
        if (!found) return Answer::fail("no running application with bundle identifier " + *bundle);
        activate_app(m_, found);
        log({{"kind", "activate"}, {"pid", found}, {"by", op == "front" ? "person" : "open"}});
        // `launched` tells the caller whether this request started the app or found it running.
        return Answer::of(Json{{"pid", found}, {"launched", launched}});
    }
    if (op == "cover") {
        std::optional<double> x = req_number(request, "x"), y = req_number(request, "y"),
                              w = req_number(request, "w"), h = req_number(request, "h");
        // Position may be negative, but a width or height of zero or less is refused before any
        // app or window is created.
        if (!x || !y || !w || !h || *w <= 0 || *h <= 0)
            return Answer::fail("bad request: cover needs x, y and a positive w and h");
        pid_t cover = 0;
        // All covers belong to one app, recognised by its bundle identifier. The first request
        // creates it, and later ones add windows to it.
        for (const auto& [pid, app] : m_.apps)
            if (app.bundle_id == "com.nivra.sim.cover") cover = pid;
        if (!cover) {
            App app;
            while (m_.apps.contains(m_.next_pid)) ++m_.next_pid;
            app.pid = m_.next_pid++;
            app.name = "Cover";
            app.bundle_id = "com.nivra.sim.cover";
            app.executable = m_.root + "/usr/libexec/Cover";
            // The pid is copied out before `app` is moved into the map.
            cover = app.pid;
            m_.apps.emplace(cover, std::move(app));
        }
        // The frame is x, y, width and height in that order. The window is described as neither
        // focused nor main, and this branch does not call activate_app.
        Json source = {{"title", "Cover"},
                     {"frame", Json::array({*x, *y, *w, *h})},
                     {"focused", false},
                     {"main", false}};
        common::Result<WindowId> id = open_window(m_, cover, source, "cover");
        if (!id) return Answer::fail(id.error().render());
        log({{"kind", "person"}, {"action", "cover"}, {"window", *id}, {"pid", cover}});
        return Answer::of(Json{{"window", *id}, {"pid", cover}});
    }
    if (op == "hang" || op == "quit" || op == "relaunch" || op == "hide") {
        std::optional<pid_t> pid = pid_arg(request);
        // These four requests share one lookup, so an unusable pid and a pid with no app fail
        // alike, before anything changes.
        App* app = pid ? m_.app(*pid) : nullptr;
        if (!app)
            return Answer::fail("no running application with pid " +
                                (pid ? std::to_string(*pid) : std::string("?")));
        if (op == "hang") {
            std::optional<double> seconds = req_number(request, "seconds");
            if (!seconds || *seconds < 0)
                return Answer::fail("bad request: \"seconds\" must be a number ≥ 0");
            // The deadline is counted from now, so a second request replaces the first instead of
            // adding to it, and 0 sets it to the present moment.
            app->hung_until = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(*seconds));
            log({{"kind", "hang"}, {"pid", *pid}, {"seconds", *seconds}});
            return Answer::of(0);
        }
        if (op == "hide") {
            app->hidden = true;
            log({{"kind", "hide"}, {"pid", *pid}});
            return Answer::of(0);
        }
        // The definition key and front state are copied first because terminate_app takes away the
        // app they are read from.
        std::string key = app->definition_key;
        bool was_front = m_.front_pid == *pid;
        log({{"kind", op}, {"pid", *pid}});
        terminate_app(m_, *pid);
        if (op == "quit") return Answer::of(0);
        const AppDefinition* d = m_.definition(key);
        // The app has already been ended here, so a relaunch that fails at this point or in
        // launch_app leaves it not running.
        if (!d) return Answer::fail("the application has no definition to relaunch from");
        common::Result<pid_t> fresh = launch_app(m_, *d);
        if (!fresh) return Answer::fail(fresh.error().render());
        // The new instance comes to the front just when the old one was there; relaunching a
        // background app leaves the front app alone.
        if (was_front) activate_app(m_, *fresh);
        log({{"kind", "launch"}, {"pid", *fresh}, {"bundle_id", d->source.value("bundle_id", "")}});
        return Answer::of(Json{{"pid", *fresh}});
    }
    if (op == "minimise" || op == "close") {
        std::optional<std::int64_t> id = req_integer(request, "window");
        Window* w = id ? m_.window(static_cast<WindowId>(*id)) : nullptr;
        if (!w) return Answer::fail("no window " + (id ? std::to_string(*id) : std::string("?")));
        // Logged before acting, because closing the window would leave nothing to read the ids
        // from.
        log({{"kind", "person"}, {"action", op}, {"window", w->id}, {"pid", w->pid}});
        if (op == "close") {
            close_window(m_, w->id);
        } else {
            // "on" defaults to true, so a bare request minimises; passing false restores the
            // window.
            w->minimised = req_bool(request, "on").value_or(true);
        }
        return Answer::of(0);
    }
    if (op == "permission") {
        std::optional<std::string> name = req_string(request, "name");
        std::optional<bool> on = req_bool(request, "on");
        if (!name || !on) return Answer::fail("bad request: \"name\" and \"on\" are required");
        // Maps the name to the stored permission so that one code path below serves both; an
        // unknown name gives null and is refused without a change.
        Permission* perm = *name == "accessibility"      ? &m_.permissions.accessibility
                           : *name == "screen_recording" ? &m_.permissions.screen_recording
                                                         : nullptr;
        if (!perm) return Answer::fail("permission must be accessibility or screen_recording");
        perm->granted = *on;
        log({{"kind", "permission"}, {"name", *name}, {"granted", *on}});
        return Answer::of(0);
    }
    if (op == "image_library") {
        // {"thumbnails": bool} switches thumbnailing; the answer is the current setting.
        if (request.contains("thumbnails")) {
            // Reached when the key is present. A request without it skips this block and acts as a
            // pure query.
            std::optional<bool> on = req_bool(request, "thumbnails");
            if (!on) return Answer::fail("bad request: \"thumbnails\" must be a boolean");
            // The comparison must come before the assignment: it keeps repeated requests with the
            // same value out of the log.
            if (m_.image_thumbnails != *on) log({{"kind", "image_library"}, {"thumbnails", *on}});
            m_.image_thumbnails = *on;
        }
        return Answer::of(Json{{"thumbnails", m_.image_thumbnails}});
    }
    if (op == "language") {
        auto tags = request.find("tags");
        if (tags == request.end() || !tags->is_array())
            return Answer::fail("bad request: \"tags\" must be an array of strings");
        // Tags are gathered in a local list and stored after all have passed, so one bad tag
        // leaves the previous languages untouched. An empty array is accepted and clears them.
        std::vector<std::string> out;
        for (const Json& t : *tags) {
            if (!t.is_string() || t.get<std::string>().empty())
                return Answer::fail("bad request: every language tag is a non-empty string");
            out.push_back(t.get<std::string>());
        }
        m_.languages = std::move(out);
        log({{"kind", "language"}, {"tags", *tags}});
        return Answer::of(0);
    }
    if (op == "tool.ran") {
        std::optional<std::string> tool = req_string(request, "tool");
        if (!tool) return Answer::fail("bad request: \"tool\" must be a string");
        Json entry = {
            {"kind", "tool"}, {"tool", *tool}, {"args", request.value("args", Json::array())}};
        // The pid is optional detail: a missing or out-of-range one is left out of the entry
        // instead of failing the request.
        if (auto pid = pid_arg(request)) entry["pid"] = *pid;
        log(std::move(entry));
        return Answer::of(0);
    }
    if (op == "open.url") {
        std::optional<std::string> url = req_string(request, "url");
        if (!url) return Answer::fail("bad request: \"url\" must be a string");
        // The address is recorded in the log and nothing else happens, so the log is where to
        // check what would have been opened.
        log({{"kind", "open_url"}, {"url", *url}});
        return Answer::of(0);
    }
    if (op == "find.bundle") {
        std::optional<std::string> bundle = req_string(request, "bundle_id");
        if (!bundle) return Answer::fail("bad request: \"bundle_id\" must be a string");
        Json out = Json::array();
        // Several definitions may share an identifier, so all their paths are returned. No match
        // gives an empty array, not a failure.
        for (const AppDefinition& d : m_.definitions)
            if (!d.bundle_path.empty() && d.source.value("bundle_id", "") == *bundle)
                out.push_back(d.bundle_path);
        return Answer::of(out);
    }
    if (op == "pointer") return Answer::of(Json::array({m_.pointer.x, m_.pointer.y}));
    return Answer::fail("unknown request \"" + op + "\"");
}

}  // namespace sim
