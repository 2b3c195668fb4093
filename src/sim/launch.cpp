// Launching and ending applications, opening and closing windows, on a draft of the model
// that replaces it only when the whole change succeeded; stacking and activation.
#include "sim/launch.h"

#include <algorithm>

#include "sim/element_builder.h"
#include "sim/scene_reader.h"

namespace sim {

namespace {

void erase_element_tree(Model& model, ElementId id) {
    std::vector<ElementId> stack{id};
    while (!stack.empty()) {
        ElementId next = stack.back();
        stack.pop_back();
        auto it = model.elements.find(next);
        if (it == model.elements.end()) continue;
        for (ElementId child : it->second.children) stack.push_back(child);
        model.elements.erase(it);
    }
}

// A copy of the model to change, without the event log (which only grows and is not
// touched by launching).
Model draft_of(Model& model) {
    std::vector<LogEntry> log = std::move(model.log);
    model.log.clear();
    Model draft = model;
    model.log = std::move(log);
    return draft;
}

void adopt_draft(Model& model, Model&& draft) {
    draft.log = std::move(model.log);
    // Launching never changes the definitions; keeping their storage keeps the callers'
    // references to them valid.
    draft.definitions = std::move(model.definitions);
    draft.next_seq = model.next_seq;
    model = std::move(draft);
}

}  // namespace

common::Result<pid_t> launch_app(Model& model, const AppDefinition& definition,
                                 std::optional<pid_t> pid, const std::string& where) {
    std::string prefix = where.empty() ? "" : where + ".";
    Model draft = draft_of(model);
    SceneReader r(definition.source, where);
    App app;
    app.pid = pid.value_or(0);
    if (!pid) {
        while (draft.apps.contains(draft.next_pid)) ++draft.next_pid;
        app.pid = draft.next_pid++;
    }
    if (draft.apps.contains(app.pid))
        return r.error("pid", std::to_string(app.pid) + " is already running");
    app.name = TRY(r.string("name")).value_or("");
    app.bundle_id = TRY(r.string("bundle_id")).value_or("");
    app.bundle_path = definition.bundle_path;
    app.executable = definition.executable;
    app.hidden = TRY(r.boolean("hidden")).value_or(false);
    app.definition_key = definition.key;
    const std::string activation = TRY(r.string("activation")).value_or("any");
    app.activation = activation == "open_only" ? Activation::open_only
                     : activation == "never"   ? Activation::never
                                               : Activation::any;
    app.activation_delay = TRY(r.number("activation_delay")).value_or(0.0);
    pid_t id = app.pid;
    App& placed = draft.apps.emplace(id, std::move(app)).first->second;

    ElementBuilder builder(draft, placed);
    const Json* windows = TRY(r.array("windows"));
    // Listed front to back: open the last first so the first ends up in front.
    for (std::size_t i = windows->size(); i-- > 0;)
        TRY(builder.window((*windows)[i], prefix + "windows[" + std::to_string(i) + "]"));
    if (const Json* menus = r.find("menu_bar")) {
        Screen screen = draft.screens.empty() ? Screen{} : draft.screens.front();
        TRY(builder.menu_bar(*menus, prefix + "menu_bar", screen));
    }
    if (auto focused = TRY(r.string("focused"))) {
        ElementId e = find_key(draft, id, *focused);
        if (!e) return r.error("focused", "no element has this key");
        placed.focused_element = e;
    }
    restack(draft);
    adopt_draft(model, std::move(draft));
    return id;
}

common::Result<pid_t> start_app(Model& model, const AppDefinition& definition) {
    // Read before launching: the definition lives in the model that the launch replaces.
    const double delay = definition.source.value("launch_delay", 0.0);
    pid_t pid = TRY(launch_app(model, definition));
    if (delay > 0)
        model.app(pid)->windows_shown_at =
            std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(delay));
    return pid;
}

common::Result<WindowId> open_window(Model& model, pid_t pid, const Json& source,
                                     const std::string& where) {
    Model draft = draft_of(model);
    App* app = draft.app(pid);
    if (!app) return common::fail("no running application with pid " + std::to_string(pid));
    const ElementId focus_before = app->focused_element;
    ElementBuilder builder(draft, *app);
    WindowId id = TRY(builder.window(source, where));
    draft.windows[id].focus_before = focus_before;
    restack(draft);
    adopt_draft(model, std::move(draft));
    return id;
}

void close_window(Model& model, WindowId id) {
    Window* w = model.window(id);
    if (!w) return;
    if (App* app = model.app(w->pid)) {
        std::erase(app->windows, id);
        ElementId element = w->element;
        auto in_window = [&](ElementId e) {
            const Element* el = model.element(e);
            return e == element || (el && el->window == id);
        };
        // A dialog or sheet gives the focus back to the element that had it before.
        const Element* before = model.element(w->focus_before);
        const Window* before_window =
            before && before->window != id ? model.window(before->window) : nullptr;
        if (!before_window) before = nullptr;
        if (in_window(app->focused_element)) app->focused_element = before ? before->id : 0;
        // Else the next window of the app takes focus, as closing a document window does.
        ElementId next = before_window && before_window->element ? before_window->element : 0;
        for (WindowId other : app->windows)
            if (const Window* o = model.window(other); !next && o && o->element && !o->minimised) {
                next = o->element;
                break;
            }
        if (in_window(app->focused_window)) app->focused_window = next;
        if (in_window(app->main_window)) app->main_window = next;
    }
    if (w->element) erase_element_tree(model, w->element);
    std::erase(model.stacking, id);
    model.windows.erase(id);
}

void terminate_app(Model& model, pid_t pid) {
    App* app = model.app(pid);
    if (!app) return;
    std::vector<WindowId> windows = app->windows;
    for (WindowId w : windows) close_window(model, w);
    if (app->menu_bar) erase_element_tree(model, app->menu_bar);
    std::erase_if(model.elements, [&](const auto& entry) { return entry.second.pid == pid; });
    model.apps.erase(pid);
    if (model.front_pid == pid) {
        model.front_pid = 0;
        // The app owning the frontmost ordinary window becomes active.
        for (WindowId id : model.stacking)
            if (const Window* w = model.window(id);
                w && w->layer == 0 && model.on_screen(*w) && !model.app(w->pid)->client) {
                model.front_pid = w->pid;
                break;
            }
    }
}

void restack(Model& model) {
    std::stable_sort(model.stacking.begin(), model.stacking.end(), [&](WindowId a, WindowId b) {
        const Window* wa = model.window(a);
        const Window* wb = model.window(b);
        return (wa ? wa->layer : 0) > (wb ? wb->layer : 0);
    });
}

void raise_window(Model& model, WindowId id) {
    Window* w = model.window(id);
    if (!w) return;
    std::erase(model.stacking, id);
    model.stacking.insert(model.stacking.begin(), id);
    if (App* app = model.app(w->pid)) {
        std::erase(app->windows, id);
        app->windows.insert(app->windows.begin(), id);
    }
    restack(model);
}

void activate_app(Model& model, pid_t pid) {
    App* app = model.app(pid);
    if (!app) return;
    model.front_pid = pid;
    app->hidden = false;
    // Bring the app's windows forward, keeping their order among themselves.
    std::vector<WindowId> own;
    for (WindowId id : model.stacking)
        if (const Window* w = model.window(id); w && w->pid == pid) own.push_back(id);
    std::erase_if(model.stacking,
                  [&](WindowId id) { return std::find(own.begin(), own.end(), id) != own.end(); });
    model.stacking.insert(model.stacking.begin(), own.begin(), own.end());
    restack(model);
}

ElementId find_key(const Model& model, pid_t pid, std::string_view key) {
    if (key.empty()) return 0;
    for (const auto& [id, element] : model.elements)
        if (element.pid == pid && element.key == key) return id;
    return 0;
}

}  // namespace sim
