// Other processes' requests to bring an application to the front, under the application's
// activation model: some refuse AppKit and accessibility and come forward only through
// `open`, some never come forward, and some take a while to get there.
#include <chrono>

#include "sim/engine/engine.h"
#include "sim/launch.h"

namespace sim {

namespace {

bool refuses(const App& app, const std::string& by) {
    switch (app.activation) {
        case Activation::any:
            return false;
        case Activation::open_only:
            return by != "open";
        case Activation::never:
            return true;
    }
    return true;
}

}  // namespace

bool Engine::request_activation(pid_t pid, Json entry) {
    App* app = m_.app(pid);
    if (!app) return false;
    const std::string by = entry.value("by", "");
    entry["kind"] = "activate";
    entry["pid"] = pid;
    if (refuses(*app, by)) {
        entry["refused"] = true;
        log(std::move(entry));
        return false;
    }
    if (app->activation_delay > 0 && m_.front_pid != pid) {
        // The first request sets the time; later ones do not put it off.
        if (!app->activation_due) {
            app->activation_due = std::chrono::steady_clock::now() +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(app->activation_delay));
            app->activation_by = by;
        }
        entry["delay"] = app->activation_delay;
        log(std::move(entry));
        return true;
    }
    app->activation_due.reset();
    log(std::move(entry));
    activate_app(m_, pid);
    return true;
}

void Engine::reopen(pid_t pid) {
    App* app = m_.app(pid);
    if (!app || app->client || app->starting()) return;
    for (WindowId id : app->windows) {
        const Window* w = m_.window(id);
        if (w && !w->minimised && !w->hidden && !w->other_space) return;
    }
    for (WindowId id : app->windows)
        if (Window* w = m_.window(id); w && w->minimised) {
            w->minimised = false;
            raise_window(m_, id);
            log({{"kind", "reopen"}, {"pid", pid}, {"window", id}, {"restored", true}});
            return;
        }
    const AppDefinition* d = m_.definition(app->definition_key);
    const Json* windows = d && d->source.contains("windows") ? &d->source["windows"] : nullptr;
    if (!windows || !windows->is_array() || windows->empty()) return;
    Json source = windows->front();
    source.erase("id");
    common::Result<WindowId> opened = open_window(m_, pid, source, "reopen");
    if (!opened) return;
    raise_window(m_, *opened);
    // The element the description gives the focus has it again, if the window holds it.
    if (ElementId focus = find_key(m_, pid, d->source.value("focused", "")); focus)
        if (const Element* e = m_.element(focus); e && e->window == *opened)
            app->focused_element = focus;
    log({{"kind", "reopen"}, {"pid", pid}, {"window", *opened}});
}

void Engine::settle_activations() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::pair<pid_t, std::string>> due;
    for (auto& [pid, app] : m_.apps)
        if (app.activation_due && *app.activation_due <= now) {
            app.activation_due.reset();
            due.emplace_back(pid, app.activation_by);
        }
    for (const auto& [pid, by] : due) {
        activate_app(m_, pid);
        log({{"kind", "activated"}, {"pid", pid}, {"by", by}});
    }
}

}  // namespace sim
