// The panels of client processes (the helper's overlay): creating one, then its frame,
// showing and hiding, labels and buttons. Every call but "panel.create" acts on a panel of
// the calling process and is found through `kPanelCalls`.
#include <unistd.h>

#include <fstream>

#include "sim/engine/appkit_coordinates.h"
#include "sim/engine/protocol_areas.h"
#include "sim/engine/request.h"
#include "sim/launch.h"
#include "sim/values.h"

namespace sim {

namespace {

using common::Result;

using PanelCallFn = Result<Json> (*)(Engine&, Window& panel, const Json& request);

struct PanelCall {
    std::string_view name;
    PanelCallFn run;
};

std::string proc_text(pid_t pid, const char* file) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string proc_exe(pid_t pid) {
    char buffer[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// The calling process as an application of the desktop, made on its first panel call.
App& client_app(Model& m, pid_t pid) {
    if (App* app = m.app(pid)) return *app;
    App app;
    app.pid = pid;
    app.client = true;
    app.name = proc_text(pid, "comm");
    if (app.name.empty()) app.name = "process " + std::to_string(pid);
    app.executable = proc_exe(pid);
    return m.apps.emplace(pid, std::move(app)).first->second;
}

PanelView panel_view(WindowId id, const Json& settings) {
    PanelView view;
    view.id = id;
    view.ignores_mouse = req_bool(settings, "ignores_mouse").value_or(false);
    view.opaque = req_bool(settings, "opaque").value_or(false);
    view.sharing_type = static_cast<int>(req_integer(settings, "sharing_type").value_or(0));
    view.style_mask = req_integer(settings, "style_mask").value_or(128);
    view.collection_behavior = req_integer(settings, "collection_behavior").value_or(0);
    if (auto bg = settings.find("background");
        bg != settings.end() && bg->is_array() && bg->size() == 4)
        for (int i = 0; i < 4; ++i)
            view.background[i] = (*bg)[i].is_number() ? (*bg)[i].get<double>() : 0;
    return view;
}

// A new panel, hidden until shown, at the front of its level.
Result<Json> create_panel(Engine& engine, App& owner, const Json& request) {
    auto settings = request.find("settings");
    if (settings == request.end() || !settings->is_object())
        return common::fail("bad request: panel.create needs \"settings\"");
    std::optional<Rect> content = rect_from_array(settings->value("content", Json()));
    if (!content) return common::fail("bad request: settings.content must be a rect");
    Model& m = engine.model();
    Window w;
    while (m.windows.contains(m.next_window)) ++m.next_window;
    w.id = m.next_window++;
    w.pid = owner.pid;
    w.frame = from_appkit(m, *content);
    w.layer = static_cast<int>(req_integer(*settings, "level").value_or(25));
    w.hidden = true;
    w.panel = panel_view(w.id, *settings);
    WindowId id = w.id;
    owner.windows.push_back(id);
    m.windows.emplace(id, std::move(w));
    m.stacking.insert(m.stacking.begin(), id);
    restack(m);
    engine.log({{"kind", "panel_created"}, {"pid", owner.pid}, {"window", id}});
    return id;
}

// {"frame": rect} moves the panel; the answer is its frame.
Result<Json> panel_frame(Engine& engine, Window& w, const Json& request) {
    if (auto frame = rect_from_array(request.value("frame", Json()))) {
        const Rect moved = from_appkit(engine.model(), *frame);
        if (moved != w.frame)
            engine.log({{"kind", "panel_moved"},
                        {"pid", w.pid},
                        {"window", w.id},
                        {"frame", rect_to_array(moved)}});
        w.frame = moved;
    }
    return appkit_rect(to_appkit(engine.model(), w.frame));
}

// Ordered front without activating anything: the front application and its keyboard focus
// stay where they are.
Result<Json> show_panel(Engine& engine, Window& w, const Json&) {
    const bool was_hidden = w.hidden;
    w.hidden = false;
    raise_window(engine.model(), w.id);
    engine.log({{"kind", "panel_shown"},
                {"pid", w.pid},
                {"window", w.id},
                {"frame", rect_to_array(w.frame)},
                {"was_hidden", was_hidden}});
    return 0;
}

Result<Json> hide_panel(Engine& engine, Window& w, const Json&) {
    if (!w.hidden) engine.log({{"kind", "panel_hidden"}, {"pid", w.pid}, {"window", w.id}});
    w.hidden = true;
    return 0;
}

Result<Json> close_panel(Engine& engine, Window& w, const Json&) {
    close_window(engine.model(), w.id);
    return 0;
}

Result<Json> add_control(Window& w, const Json& request, bool button) {
    std::optional<Rect> frame = rect_from_array(request.value("frame", Json()));
    std::optional<std::string> text = req_string(request, "text");
    if (!frame || !text) return common::fail("bad request: \"text\" and \"frame\" are required");
    PanelControl c;
    c.id = w.panel->controls.size() + 1;
    c.button = button;
    c.text = *text;
    c.frame = *frame;
    c.font_size = req_number(request, "font_size").value_or(12.5);
    c.line_break_mode = static_cast<int>(req_integer(request, "line_break_mode").value_or(2));
    w.panel->controls.push_back(c);
    return c.id;
}

Result<Json> add_label(Engine&, Window& w, const Json& request) {
    return add_control(w, request, false);
}

Result<Json> add_button(Engine&, Window& w, const Json& request) {
    return add_control(w, request, true);
}

Result<Json> set_control_text(Engine& engine, Window& w, const Json& request) {
    std::optional<std::int64_t> control = req_integer(request, "control");
    std::optional<std::string> text = req_string(request, "text");
    if (!control || !text)
        return common::fail("bad request: \"control\" and \"text\" are required");
    for (PanelControl& c : w.panel->controls)
        if (static_cast<std::int64_t>(c.id) == *control) {
            if (c.text != *text)
                engine.log({{"kind", "panel_relabelled"},
                            {"pid", w.pid},
                            {"window", w.id},
                            {"control", c.id},
                            {"text", *text}});
            c.text = *text;
            return 0;
        }
    return common::fail("no control " + std::to_string(*control) + " in this panel");
}

constexpr PanelCall kPanelCalls[] = {
    {"panel.frame", panel_frame},         {"panel.show", show_panel}, {"panel.hide", hide_panel},
    {"panel.close", close_panel},         {"panel.label", add_label}, {"panel.button", add_button},
    {"panel.set_text", set_control_text},
};

}  // namespace

std::optional<Answer> panel_call(Engine& engine, std::string_view op, const Json& request,
                                 const Caller& caller) {
    if (!op.starts_with("panel.")) return std::nullopt;
    App& owner = client_app(engine.model(), caller.pid);
    if (op == "panel.create") return Answer::from(create_panel(engine, owner, request));
    std::optional<std::int64_t> panel = req_integer(request, "panel");
    Window* w = panel ? engine.model().window(static_cast<WindowId>(*panel)) : nullptr;
    if (!w || !w->panel || w->pid != caller.pid)
        return Answer::fail("no panel " + (panel ? std::to_string(*panel) : std::string("?")) +
                            " of this process");
    const PanelCall* call = find_row(kPanelCalls, op);
    if (!call) return std::nullopt;
    return Answer::from(call->run(engine, *w, request));
}

}  // namespace sim
