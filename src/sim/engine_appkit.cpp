// The window server and AppKit side: window list, screens, processes, activation, panels
// of client processes, permissions of screen capture.
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "sim/engine.h"
#include "sim/launch.h"
#include "sim/values.h"

namespace sim {

namespace {

// Gives the first line of the file, or an empty string when it cannot be opened, for instance
// because the process has ended. client_app tests for that.
std::string proc_text(pid_t pid, const char* file) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string proc_exe(pid_t pid) {
    char buffer[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure gives -1 and so an empty path.
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

Json appkit_rect(const Rect& r) {
    return Json::array({r.x, r.y, r.width, r.height});
}

}  // namespace

// AppKit measures y upwards from the bottom of the first screen, the model downwards from its top,
// so the rect's far edge is subtracted. On a screen 900 high, y 100 with height 50 becomes 750.
// The first screen's height serves for rects on the other screens too.
Rect Engine::to_appkit(const Rect& r) const {
    double h = m_.screens.empty() ? 0 : m_.screens.front().frame.height;
    return Rect{r.x, h - (r.y + r.height), r.width, r.height};
}

// The flip is its own inverse: 900 - (750 + 50) gives back 100.
Rect Engine::from_appkit(const Rect& r) const {
    return to_appkit(r);
}

// Finds the caller's App or registers one from what /proc tells about the process. The client mark
// set here is what makes ns.activate refuse to bring it to the front.
App& Engine::client_app(pid_t pid) {
    if (App* app = m_.app(pid)) return *app;
    App app;
    app.pid = pid;
    app.client = true;
    app.name = proc_text(pid, "comm");
    if (app.name.empty()) app.name = "process " + std::to_string(pid);
    app.executable = proc_exe(pid);
    return m_.apps.emplace(pid, std::move(app)).first->second;
}

// Written straight as the answer's JSON text, keys in the writer's order: with hundreds of
// windows, building the same answer as JSON values first cost more than everything else the
// helper does to list its applications.
std::string Engine::window_list_text() const {
    // Without the permission the name key is left out altogether, not sent as an empty string.
    const bool names = m_.permissions.screen_recording.granted;
    std::string out = R"({"array":[)";
    bool first = true;
    for (const Window* w : m_.on_screen_windows()) {
        if (!first) out.push_back(',');
        first = false;
        const App* owner = m_.app(w->pid);
        // The keys of each dictionary run alphabetically, so a new one has to be written at its
        // sorted place. Names and numbers go through the shared JSON writers or to_string, which
        // keeps the text valid without a JSON value being built.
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
        out.append(R"(}},"kCGWindowIsOnscreen":true,"kCGWindowLayer":)");
        out.append(std::to_string(w->layer));
        // Window titles are only shown to processes allowed to record the screen.
        if (names && !w->title.empty()) {
            out.append(R"(,"kCGWindowName":)");
            common::write_json_string(out, w->title);
        }
        out.append(R"(,"kCGWindowNumber":)");
        out.append(std::to_string(w->id));
        if (owner && !owner->name.empty()) {
            out.append(R"(,"kCGWindowOwnerName":)");
            common::write_json_string(out, owner->name);
        }
        out.append(R"(,"kCGWindowOwnerPID":)");
        out.append(std::to_string(w->pid));
        out.append(R"(,"kCGWindowSharingState":)");
        // An ordinary window reports 1; a panel reports the type it was created with, which is 0
        // unless the client asked for another.
        out.append(std::to_string(w->panel ? w->panel->sharing_type : 1));
        out.append("}}");
    }
    out.append("]}");
    return out;
}

// Requires w.panel to be set, as it is dereferenced at once. Returns true when a button took the
// click, even if its process has no connection left to hear of it, and false when the point is on
// no button.
bool Engine::deliver_panel_click(const Window& w, Point p) {
    const PanelView& panel = *w.panel;
    double cx = p.x - w.frame.x;
    // Control frames are relative to the panel with y going up from its bottom edge, while the
    // click is in top-down screen coordinates. For a panel at (100, 200) with height 50, a click
    // at (110, 210) becomes (10, 40).
    double cy = w.frame.height - (p.y - w.frame.y);
    for (const PanelControl& c : panel.controls) {
        // Labels are passed over, so one lying on a button does not swallow the click. Where
        // buttons overlap, the one added first wins.
        if (!c.button || !c.frame.contains(cx, cy)) continue;
        log({{"kind", "panel_click"},
             {"pid", w.pid},
             {"window", w.id},
             {"control", c.id},
             {"title", c.text}});
        std::string line =
            common::to_json(Json{{"event", "click"}, {"panel", w.id}, {"control", c.id}});
        // A process may have several connections, and each of its sinks gets the event line.
        if (auto it = sinks_.find(w.pid); it != sinks_.end())
            for (auto& [connection, sink] : it->second) sink(line);
        return true;
    }
    return false;
}

Answer Engine::appkit_request(const std::string& op, const Json& request, const Caller& caller) {
    if (op == "hello") return Answer::of(Json{{"pid", caller.pid}, {"root", m_.root}});
    if (op == "desktop.root") return Answer::of(m_.root);
    if (op == "cg.idle") {
        std::chrono::duration<double> idle = std::chrono::steady_clock::now() - m_.last_input;
        // The lower bound keeps the answer from going negative should last_input lie ahead of the
        // time read here.
        return Answer::of(std::max(idle.count(), 0.0));
    }
    if (op == "cg.windows") return Answer::of_text(window_list_text());
    if (op == "cg.capture_allowed") return Answer::of(m_.permissions.screen_recording.granted);
    if (op == "cg.capture_request") {
        Permission& perm = m_.permissions.screen_recording;
        // Logged before the outcome is applied, so "granted" in the entry is the state the prompt
        // found. The answer below carries the state after it.
        log({{"kind", "prompt"}, {"permission", "screen_recording"}, {"granted", perm.granted}});
        if (!perm.granted && perm.on_prompt == PromptOutcome::grant) perm.granted = true;
        return Answer::of(perm.granted);
    }
    if (op == "proc.path") {
        std::optional<std::int64_t> pid = req_integer(request, "pid");
        if (!pid) return Answer::fail("bad request: \"pid\" must be an integer");
        const App* app = m_.app(static_cast<pid_t>(*pid));
        // An unknown process or one without a path is a normal null answer, not a failed request.
        if (!app || app->executable.empty()) return Answer::of(nullptr);
        return Answer::of(app->executable);
    }
    if (op == "ns.screens") {
        Json out = Json::array();
        for (const Screen& s : m_.screens)
            out.push_back({{"frame", appkit_rect(to_appkit(s.frame))},
                           {"visible", appkit_rect(to_appkit(s.visible_frame))},
                           {"scale", s.backing_scale}});
        return Answer::of(out);
    }
    if (op == "ns.languages") {
        Json out = Json::array();
        for (const std::string& tag : m_.languages) out.push_back(tag);
        return Answer::of(out);
    }
    if (op == "ns.app" || op == "ns.activate" || op == "ns.active") {
        std::optional<std::int64_t> pid = req_integer(request, "pid");
        if (!pid) return Answer::fail("bad request: \"pid\" must be an integer");
        App* app = m_.app(static_cast<pid_t>(*pid));
        // The order of these answers matters: ns.app only asks whether the process is known, and
        // an unknown one is simply false for the other two.
        if (op == "ns.app") return Answer::of(app != nullptr);
        if (!app) return Answer::of(false);
        if (op == "ns.active") return Answer::of(m_.front_pid == app->pid);
        // Logged before the client test below, so a refused activation shows in the log as well.
        log({{"kind", "activate"},
             {"pid", app->pid},
             {"by", "appkit"},
             {"options", req_integer(request, "options").value_or(0)}});
        if (app->client) return Answer::of(false);  // accessory processes stay in the back
        activate_app(m_, app->pid);
        return Answer::of(true);
    }
    if (op.starts_with("panel.")) {
        // Registers the calling process at its first panel request, so the window made below has
        // an owner in the model.
        App& owner = client_app(caller.pid);
        if (op == "panel.create") {
            auto settings = request.find("settings");
            if (settings == request.end() || !settings->is_object())
                return Answer::fail("bad request: panel.create needs \"settings\"");
            std::optional<Rect> content = rect_from_array(settings->value("content", Json()));
            if (!content) return Answer::fail("bad request: settings.content must be a rect");
            Window w;
            while (m_.windows.contains(m_.next_window)) ++m_.next_window;
            // The loop above steps past ids that windows in the model already use, so a new panel
            // cannot take over one of them.
            w.id = m_.next_window++;
            w.pid = owner.pid;
            w.frame = from_appkit(*content);
            w.layer = static_cast<int>(req_integer(*settings, "level").value_or(25));
            // A panel stays invisible until panel.show, which leaves the client time to add its
            // controls.
            w.hidden = true;
            PanelView view;
            view.id = w.id;
            view.ignores_mouse = req_bool(*settings, "ignores_mouse").value_or(false);
            view.opaque = req_bool(*settings, "opaque").value_or(false);
            view.sharing_type =
                static_cast<int>(req_integer(*settings, "sharing_type").value_or(0));
            // A background counts only as an array of four; otherwise the view keeps its default.
            // A component that is not a number becomes 0.
            if (auto bg = settings->find("background");
                bg != settings->end() && bg->is_array() && bg->size() == 4)
                for (int i = 0; i < 4; ++i)
                    view.background[i] = (*bg)[i].is_number() ? (*bg)[i].get<double>() : 0;
            w.panel = std::move(view);
            // Kept aside because w is moved into the model below and must not be read after that.
            WindowId id = w.id;
            owner.windows.push_back(id);
            m_.windows.emplace(id, std::move(w));
            // The window is already in m_.windows when its id enters the stacking order, so
            // restack works on a list whose new entry can be looked up.
            m_.stacking.insert(m_.stacking.begin(), id);
            restack(m_);
            log({{"kind", "panel_created"}, {"pid", owner.pid}, {"window", id}});
            return Answer::of(id);
        }
        std::optional<std::int64_t> panel = req_integer(request, "panel");
        Window* w = panel ? m_.window(static_cast<WindowId>(*panel)) : nullptr;
        // A missing id, an ordinary window and another process's panel all fail alike. Past this
        // point w->panel is set and belongs to the caller, which the operations below rely on.
        if (!w || !w->panel || w->pid != caller.pid)
            return Answer::fail("no panel " + (panel ? std::to_string(*panel) : std::string("?")) +
                                " of this process");
        if (op == "panel.frame") {
            // Without a usable "frame" this just reads: the answer is the current frame, in AppKit
            // coordinates either way.
            if (auto frame = rect_from_array(request.value("frame", Json())))
                w->frame = from_appkit(*frame);
            return Answer::of(appkit_rect(to_appkit(w->frame)));
        }
        if (op == "panel.show") {
            w->hidden = false;
            raise_window(m_, w->id);
            log({{"kind", "panel_shown"}, {"pid", w->pid}, {"window", w->id}});
            return Answer::of(0);
        }
        if (op == "panel.hide") {
            // Hiding a hidden panel again succeeds but leaves no second log entry.
            if (!w->hidden) log({{"kind", "panel_hidden"}, {"pid", w->pid}, {"window", w->id}});
            w->hidden = true;
            return Answer::of(0);
        }
        if (op == "panel.close") {
            close_window(m_, w->id);
            return Answer::of(0);
        }
        if (op == "panel.label" || op == "panel.button") {
            std::optional<Rect> frame = rect_from_array(request.value("frame", Json()));
            std::optional<std::string> text = req_string(request, "text");
            if (!frame || !text)
                return Answer::fail("bad request: \"text\" and \"frame\" are required");
            PanelControl c;
            // Ids count from 1 in the order of creation. They stay unique because controls are
            // appended and not removed here; removing one would let the next id repeat.
            c.id = w->panel->controls.size() + 1;
            c.button = op == "panel.button";
            c.text = *text;
            // Stored as sent, in the panel's own bottom-up coordinates, which is what
            // deliver_panel_click compares with.
            c.frame = *frame;
            c.font_size = req_number(request, "font_size").value_or(12.5);
            w->panel->controls.push_back(c);
            return Answer::of(c.id);
        }
        if (op == "panel.set_text") {
            std::optional<std::int64_t> control = req_integer(request, "control");
            std::optional<std::string> text = req_string(request, "text");
            if (!control || !text)
                return Answer::fail("bad request: \"control\" and \"text\" are required");
            for (PanelControl& c : w->panel->controls)
                if (static_cast<std::int64_t>(c.id) == *control) {
                    c.text = *text;
                    return Answer::of(0);
                }
            return Answer::fail("no control " + std::to_string(*control) + " in this panel");
        }
    }
    // An unknown "panel." operation also ends here, once its panel has been found to belong to the
    // caller.
    return Answer::fail("unknown request \"" + op + "\"");
}

}  // namespace sim
