// Dispatch, the event log, the idle timer, hung applications and client bookkeeping.
#include "sim/engine.h"

#include <chrono>

#include "sim/launch.h"
#include "sim/values.h"

namespace sim {

std::optional<std::string> req_string(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<double> req_number(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

std::optional<std::int64_t> req_integer(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX) return std::nullopt;
    return it->get<std::int64_t>();
}

std::optional<bool> req_bool(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

std::optional<std::pair<pid_t, ElementId>> req_element(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_array() || it->size() != 2) return std::nullopt;
    const Json& pid = (*it)[0];
    const Json& id = (*it)[1];
    if (!pid.is_number_integer() || !id.is_number_unsigned()) {
        if (!(pid.is_number_integer() && id.is_number_integer() && id.get<std::int64_t>() >= 0))
            return std::nullopt;
    }
    std::int64_t p = pid.get<std::int64_t>();
    if (p < 0 || p > INT32_MAX) return std::nullopt;
    return std::pair<pid_t, ElementId>(static_cast<pid_t>(p), id.get<ElementId>());
}

void Engine::log(Json fields) {
    using namespace std::chrono;
    fields["t"] = duration<double>(system_clock::now().time_since_epoch()).count();
    LogEntry entry{m_.next_seq++, std::move(fields)};
    entry.fields["seq"] = entry.seq;
    m_.log.push_back(std::move(entry));
}

void Engine::touch_input() {
    m_.last_input = std::chrono::steady_clock::now();
}

bool Engine::hung(pid_t pid) const {
    const App* app = m_.app(pid);
    return app && app->hung_until && std::chrono::steady_clock::now() < *app->hung_until;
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

Json Engine::describe_element(ElementId id) const {
    const Element* e = m_.element(id);
    if (!e) return nullptr;
    Json out = {{"element", id}, {"role", e->role()}};
    if (std::string title = e->text("AXTitle"); !title.empty()) out["title"] = title;
    if (!e->key.empty()) out["key"] = e->key;
    return out;
}

Answer Engine::dispatch(const Json& request, const Caller& caller) {
    wake_hung_apps();
    std::optional<std::string> op = req_string(request, "op");
    if (!op) return Answer::fail("bad request: \"op\" must be a string");
    if (op->starts_with("ax.")) return ax_request(*op, request);
    if (*op == "cg.post") return post(request, caller);
    if (op->starts_with("cg.") || op->starts_with("ns.") || op->starts_with("panel.") ||
        *op == "proc.path" || *op == "desktop.root" || *op == "hello")
        return appkit_request(*op, request, caller);
    return control_request(*op, request);
}

void Engine::add_sink(const Caller& caller, EventSink sink) {
    sinks_[caller.pid].emplace_back(caller.connection, std::move(sink));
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
