// Dispatch, the event log, the idle timer, hung applications and client bookkeeping.
#include "sim/engine/engine.h"

#include <chrono>

#include "sim/engine/protocol_areas.h"
#include "sim/engine/request.h"
#include "sim/launch.h"

namespace sim {

namespace {

using ProtocolArea = std::optional<Answer> (*)(Engine&, std::string_view, const Json&,
                                               const Caller&);

// Each op belongs to one area at most, so the order only decides who looks first; the read
// log only looks and must come first.
constexpr ProtocolArea kProtocolAreas[] = {read_call,  ax_call,     input_call,
                                           panel_call, appkit_call, control_verb};

}  // namespace

Answer Engine::dispatch(const Json& request, const Caller& caller) {
    wake_hung_apps();
    run_due_switch();
    settle_activations();
    std::optional<std::string> op = req_string(request, "op");
    if (!op) return Answer::fail("bad request: \"op\" must be a string");
    if (auto counted = calls_.find(*op); counted != calls_.end())
        ++counted->second;
    else
        calls_.emplace(*op, 1);
    for (ProtocolArea area : kProtocolAreas)
        if (std::optional<Answer> answer = area(*this, *op, request, caller))
            return std::move(*answer);
    return Answer::fail("unknown request \"" + *op + "\"");
}

std::uint64_t Engine::log(Json fields) {
    using namespace std::chrono;
    fields["t"] = duration<double>(system_clock::now().time_since_epoch()).count();
    return m_.log.append(std::move(fields));
}

void Engine::touch_input() {
    m_.last_input = std::chrono::steady_clock::now();
}

bool Engine::hung(pid_t pid) const {
    const App* app = m_.app(pid);
    return app && app->hung_until && std::chrono::steady_clock::now() < *app->hung_until;
}

void Engine::hold_event(pid_t pid, const InputEvent& event, bool hid) {
    pending_[pid].emplace_back(event, hid);
}

void Engine::wake_hung_apps() {
    auto now = std::chrono::steady_clock::now();
    for (auto& [pid, app] : m_.apps) {
        if (!app.hung_until || now < *app.hung_until) continue;
        app.hung_until.reset();
        log({{"kind", "responding"}, {"pid", pid}});
    }
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (hung(it->first)) {
            ++it;
            continue;
        }
        auto events = std::move(it->second);
        pid_t pid = it->first;
        it = pending_.erase(it);
        for (auto& [event, hid] : events) deliver(pid, event, hid);
    }
}

void Engine::add_sink(const Caller& caller, EventSink sink) {
    sinks_[caller.pid].emplace_back(caller.connection, std::move(sink));
}

void Engine::send_event(pid_t pid, const std::string& line) {
    if (auto it = sinks_.find(pid); it != sinks_.end())
        for (auto& [connection, sink] : it->second) sink(line);
}

void Engine::connected(const Caller& caller) {
    connections_[caller.pid].insert(caller.connection);
}

void Engine::gone(const Caller& caller) {
    if (auto it = sinks_.find(caller.pid); it != sinks_.end()) {
        std::erase_if(it->second, [&](const auto& s) { return s.first == caller.connection; });
        if (it->second.empty()) sinks_.erase(it);
    }
    auto it = connections_.find(caller.pid);
    if (it == connections_.end()) return;
    it->second.erase(caller.connection);
    if (!it->second.empty()) return;
    connections_.erase(it);
    // The process's last connection ended: its panels leave the desktop.
    App* app = m_.app(caller.pid);
    if (app && app->client) {
        log({{"kind", "client_gone"}, {"pid", caller.pid}});
        terminate_app(m_, caller.pid);
    }
}

}  // namespace sim
