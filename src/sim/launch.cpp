// Launching and ending applications, opening and closing windows, in place, undone as a
// whole when the change fails part way; stacking and activation.
#include "sim/launch.h"

#include <algorithm>
#include <set>

#include "sim/element_builder.h"
#include "sim/scene_reader.h"

namespace sim {

namespace {

// Removes an element and all below it, using its own stack instead of recursion.
void erase_element_tree(Model& model, ElementId id) {
    std::vector<ElementId> stack{id};
    while (!stack.empty()) {
        ElementId next = stack.back();
        stack.pop_back();
        // Looking it up makes it when it is a copy not made yet, so that none outlives its
        // tree.
        const Element* element = model.element(next);
        if (!element) continue;
        // The children are noted before the erase, which destroys the element that lists them.
        stack.insert(stack.end(), element->children.begin(), element->children.end());
        model.elements.erase(next);
    }
}

// Copies not made yet are found by key once made; only copies with keys need making.
void make_keyed_copies(const Model& model, pid_t pid) {
    model.make_unmade([pid](const UnmadeCopies& c) { return c.pid == pid && c.keyed; });
}

// The first element of `pid` from `first` on with the scene key `key`, or 0: a launch
// looks only among the elements it made.
ElementId find_key_from(const Model& model, ElementId first, pid_t pid, std::string_view key) {
    make_keyed_copies(model, pid);
    // Ids are handed out upwards and the map is ordered by them, so starting at `first` skips
    // everything older than the launch.
    for (auto it = model.elements.lower_bound(first); it != model.elements.end(); ++it)
        if (it->second.pid == pid && it->second.key == key) return it->first;
    return 0;
}

}  // namespace

// Must be built before the change begins: whatever is numbered from here on counts as new.
ModelSavepoint::ModelSavepoint(Model& model)
    : model_(model),
      first_element_(model.next_element),
      next_window_(model.next_window),
      next_pid_(model.next_pid),
      stacking_(model.stacking) {}

void ModelSavepoint::undo() {
    model_.elements.erase(model_.elements.lower_bound(first_element_), model_.elements.end());
    // Batches not made yet must go as well, or a later lookup would create elements under ids that
    // have been handed out again.
    std::erase_if(model_.unmade, [&](const UnmadeCopies& c) { return c.first >= first_element_; });
    // A window missing from the saved stacking order is taken as new, so every window must be in
    // that order before a savepoint is taken.
    std::set<WindowId> kept(stacking_.begin(), stacking_.end());
    std::erase_if(model_.windows, [&](const auto& entry) { return !kept.contains(entry.first); });
    model_.stacking = stacking_;
    model_.next_element = first_element_;
    model_.next_window = next_window_;
    model_.next_pid = next_pid_;
    if (added_app_) model_.apps.erase(*added_app_);
}

namespace {

// Launching on a model whose savepoint undoes what it made when it fails.
common::Result<pid_t> launch(Model& model, ModelSavepoint& savepoint,
                             const AppDefinition& definition, std::optional<pid_t> pid,
                             const std::string& where) {
    // With `where` "apps[2]" a message names "apps[2].windows[0]"; with none, just "windows[0]".
    std::string prefix = where.empty() ? "" : where + ".";
    SceneReader r(definition.source, where);
    App app;
    app.pid = pid.value_or(0);
    if (!pid) {
        while (model.apps.contains(model.next_pid)) ++model.next_pid;
        app.pid = model.next_pid++;
    }
    // Fails before `added_app` is called, so undoing does not end the app that already has this
    // pid.
    if (model.apps.contains(app.pid))
        return r.error("pid", std::to_string(app.pid) + " is already running");
    app.name = TRY(r.string("name")).value_or("");
    app.bundle_id = TRY(r.string("bundle_id")).value_or("");
    app.bundle_path = definition.bundle_path;
    app.executable = definition.executable;
    app.hidden = TRY(r.boolean("hidden")).value_or(false);
    app.definition_key = definition.key;
    const std::string activation = TRY(r.string("activation")).value_or("any");
    // Any other word, like a missing one, means `any`.
    app.activation = activation == "open_only" ? Activation::open_only
                     : activation == "never"   ? Activation::never
                                               : Activation::any;
    app.activation_delay = TRY(r.number("activation_delay")).value_or(0.0);
    pid_t id = app.pid;
    App& placed = model.apps.emplace(id, std::move(app)).first->second;
    // Recorded before the windows are built, so a fault in any of them takes the app away too.
    savepoint.added_app(id);

    ElementBuilder builder(model, placed);
    const Json* windows = TRY(r.array("windows"));
    // Listed front to back: open the last first so the first ends up in front.
    for (std::size_t i = windows->size(); i-- > 0;)
        TRY(builder.window((*windows)[i], prefix + "windows[" + std::to_string(i) + "]"));
    if (const Json* menus = r.find("menu_bar")) {
        Screen screen = model.screens.empty() ? Screen{} : model.screens.front();
        TRY(builder.menu_bar(*menus, prefix + "menu_bar", screen));
    }
    // Resolved last, because the key may name an element of any window or of the menu bar. An
    // empty or unknown key fails the launch.
    if (auto focused = TRY(r.string("focused"))) {
        ElementId e =
            focused->empty() ? 0 : find_key_from(model, savepoint.first_element(), id, *focused);
        if (!e) return r.error("focused", "no element has this key");
        placed.focused_element = e;
    }
    restack(model);
    return id;
}

}  // namespace

common::Result<pid_t> launch_app(Model& model, const AppDefinition& definition,
                                 std::optional<pid_t> pid, const std::string& where) {
    ModelSavepoint savepoint(model);
    // `launch` can return early at many points; undoing here covers them all.
    common::Result<pid_t> launched = launch(model, savepoint, definition, pid, where);
    if (!launched) savepoint.undo();
    return launched;
}

common::Result<pid_t> start_app(Model& model, const AppDefinition& definition) {
    const double delay = definition.source.value("launch_delay", 0.0);
    pid_t pid = TRY(launch_app(model, definition));
    // Set after the launch has succeeded, so the delay counts from when the app was made.
    if (delay > 0)
        model.app(pid)->windows_shown_at =
            std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(delay));
    return pid;
}

common::Result<WindowId> open_window(Model& model, pid_t pid, const Json& source,
                                     const std::string& where) {
    App* app = model.app(pid);
    if (!app) return common::fail("no running application with pid " + std::to_string(pid));
    // Read before the build, because the new window may take the focus; `close_window` uses it to
    // give the focus back.
    const ElementId focus_before = app->focused_element;
    ModelSavepoint savepoint(model);
    // The savepoint covers only what is newly made. The builder also changes this app, so a copy
    // is kept to restore it.
    App before = *app;
    ElementBuilder builder(model, *app);
    common::Result<WindowId> id = builder.window(source, where);
    if (!id) {
        savepoint.undo();
        *app = std::move(before);
        return id;
    }
    model.windows[*id].focus_before = focus_before;
    restack(model);
    return id;
}

common::Status check_window(Model& model, pid_t pid, const Json& source, const std::string& where) {
    App* app = model.app(pid);
    if (!app) return common::fail("no running application with pid " + std::to_string(pid));
    ModelSavepoint savepoint(model);
    App before = *app;
    ElementBuilder builder(model, *app);
    common::Result<WindowId> id = builder.window(source, where);
    // Undone whether or not the build succeeded; only the result of the build is kept.
    savepoint.undo();
    *app = std::move(before);
    if (!id) return common::fail(id.error());
    return {};
}

// The focus is moved before the elements are erased, since telling whether an element is in this
// window means reading it.
void close_window(Model& model, WindowId id) {
    Window* w = model.window(id);
    if (!w) return;
    if (App* app = model.app(w->pid)) {
        // Taken out first so that the search below for the next window cannot pick the one being
        // closed.
        std::erase(app->windows, id);
        ElementId element = w->element;
        auto in_window = [&](ElementId e) {
            const Element* el = model.element(e);
            return e == element || (el && el->window == id);
        };
        // A dialog or sheet gives the focus back to the element that had it before.
        const Element* before = model.element(w->focus_before);
        // The earlier element counts only if it still exists and its window is another one that is
        // still open.
        const Window* before_window =
            before && before->window != id ? model.window(before->window) : nullptr;
        if (!before_window) before = nullptr;
        if (in_window(app->focused_element)) app->focused_element = before ? before->id : 0;
        // Else the next window of the app takes focus, as closing a document window does.
        ElementId next = before_window && before_window->element ? before_window->element : 0;
        // Used only when there is no earlier window to return to: the first one in the app's list
        // that has an element and is not minimised. If none is found, the focus becomes 0.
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
    // A copy, because `close_window` removes each window from the app's own list during the loop.
    std::vector<WindowId> windows = app->windows;
    for (WindowId w : windows) close_window(model, w);
    if (app->menu_bar) erase_element_tree(model, app->menu_bar);
    // Takes elements of the app that hung from no window or menu bar.
    std::erase_if(model.elements, [&](const auto& entry) { return entry.second.pid == pid; });
    model.apps.erase(pid);
    // The search runs after the app is gone. `on_screen` is false for a window without an app, so
    // the lookup of `client` after it has one. Client apps are passed over, and if no window fits,
    // no app is in front.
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
    // The sort is stable, so windows of equal layer keep their order: layers 0, 3, 0 become 3, 0,
    // 0 with the two zeros as they were. An id without a window counts as layer 0.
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
    // Put ahead of everything, then `restack` moves it back behind any higher layer.
    model.stacking.insert(model.stacking.begin(), id);
    if (App* app = model.app(w->pid)) {
        // The app's own list is kept front to back as well, as `close_window` takes the next focus
        // from it.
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
    // With stacking 1, 2, 3 and windows 1 and 3 belonging to the app, the order becomes 1, 3, 2
    // before `restack` sorts by layer.
    for (WindowId id : model.stacking)
        if (const Window* w = model.window(id); w && w->pid == pid) own.push_back(id);
    std::erase_if(model.stacking,
                  [&](WindowId id) { return std::find(own.begin(), own.end(), id) != own.end(); });
    model.stacking.insert(model.stacking.begin(), own.begin(), own.end());
    restack(model);
}

ElementId find_key(const Model& model, pid_t pid, std::string_view key) {
    // An empty key names nothing, so it is answered before any copies are made.
    if (key.empty()) return 0;
    make_keyed_copies(model, pid);
    for (const auto& [id, element] : model.elements)
        if (element.pid == pid && element.key == key) return id;
    return 0;
}

}  // namespace sim
