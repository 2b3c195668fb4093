#include "sim/engine/goal_checks.h"

#include <string>

#include "sim/engine/request.h"
#include "sim/launch.h"

namespace sim {

namespace {

using common::Result;

// Whether a goal holds, and what the desktop has where the goal looks.
struct Verdict {
    bool holds = false;
    Json seen;
};

using GoalFn = Result<Verdict> (*)(Engine&, const Json& goal, const std::string& where);

struct GoalKind {
    std::string_view name;
    GoalFn check;
};

Result<std::string> string_member(const Json& object, const char* name, const std::string& where) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return common::fail(where + "." + name + ": expected a string");
    return it->get<std::string>();
}

Result<const Json*> object_member(const Json& goal, const char* name, const std::string& where) {
    auto it = goal.find(name);
    if (it == goal.end() || !it->is_object())
        return common::fail(where + "." + name + ": expected an object");
    return &*it;
}

// The running application with this bundle identifier, front-most first; 0 when none runs.
pid_t running(const Model& m, const std::string& bundle_id) {
    if (const App* front = m.app(m.front_pid); front && front->bundle_id == bundle_id)
        return m.front_pid;
    for (const auto& [pid, app] : m.apps)
        if (app.bundle_id == bundle_id) return pid;
    return 0;
}

Result<Verdict> element_goal(Engine& engine, const Json& goal, const std::string& where) {
    const Json* names = TRY(object_member(goal, "element", where));
    const std::string app = TRY(string_member(*names, "app", where + ".element"));
    const std::string key = TRY(string_member(*names, "key", where + ".element"));
    const std::string attribute = goal.value("attribute", "AXValue");
    const bool equals = goal.contains("equals");
    if (equals == goal.contains("contains"))
        return common::fail(where + ": give one of \"equals\" and \"contains\"");
    std::string wanted;
    if (!equals) wanted = TRY(string_member(goal, "contains", where));
    const Model& m = engine.model();
    pid_t pid = running(m, app);
    if (!pid) return Verdict{false, app + " is not running"};
    const Element* e = m.element(find_key(m, pid, key));
    if (!e) return Verdict{false, "no element " + key + " in " + app};
    const Json* value = e->attribute(attribute);
    Json seen = value ? *value : Json();
    if (equals) return Verdict{seen == goal["equals"], seen};
    return Verdict{seen.is_string() && seen.get<std::string>().find(wanted) != std::string::npos,
                   seen};
}

Result<Verdict> saved_goal(Engine& engine, const Json& goal, const std::string& where) {
    const Json* saved = TRY(object_member(goal, "saved", where));
    const std::string name = TRY(string_member(*saved, "name", where + ".saved"));
    std::string text;
    if (saved->contains("contains"))
        text = TRY(string_member(*saved, "contains", where + ".saved"));
    Verdict verdict{false, Json::array()};
    for (const LogEntry& entry : engine.model().log) {
        if (entry.fields.value("kind", "") != "saved") continue;
        verdict.seen.push_back(entry.fields.value("name", ""));
        verdict.holds |= entry.fields.value("name", "") == name &&
                         entry.fields.value("text", "").find(text) != std::string::npos;
    }
    return verdict;
}

Result<Verdict> window_goal(Engine& engine, const Json& goal, const std::string& where) {
    const Json* window = TRY(object_member(goal, "window", where));
    const std::string app = TRY(string_member(*window, "app", where + ".window"));
    const std::string title = TRY(string_member(*window, "title", where + ".window"));
    const Model& m = engine.model();
    Verdict verdict{false, Json::array()};
    for (const Window* w : m.on_screen_windows()) {
        const App* owner = m.app(w->pid);
        if (!owner || owner->bundle_id != app) continue;
        verdict.seen.push_back(w->title);
        verdict.holds |= w->title == title;
    }
    return verdict;
}

// Whether the entry has every member of `pattern`, equal.
bool matches(const Json& entry, const Json& pattern) {
    for (const auto& [name, value] : pattern.items()) {
        auto it = entry.find(name);
        if (it == entry.end() || *it != value) return false;
    }
    return true;
}

Result<Verdict> log_goal(Engine& engine, const Json& goal, const std::string& where,
                         const char* name) {
    const Json* pattern = TRY(object_member(goal, name, where));
    const EventLog& log = engine.model().log;
    Json found = Json::array();
    for (const LogEntry& entry : log)
        if (matches(entry.fields, *pattern)) found.push_back(entry.seq);
    return Verdict{!found.empty(), found};
}

Result<Verdict> happened_goal(Engine& engine, const Json& goal, const std::string& where) {
    return log_goal(engine, goal, where, "happened");
}

// Nothing can be said of entries the log no longer keeps.
Result<Verdict> never_goal(Engine& engine, const Json& goal, const std::string& where) {
    Verdict verdict = TRY(log_goal(engine, goal, where, "never"));
    if (std::uint64_t gone = engine.model().log.dropped_after(0))
        return Verdict{false,
                       "the log no longer keeps its first " + std::to_string(gone) + " entries"};
    return Verdict{!verdict.holds, verdict.seen};
}

constexpr GoalKind kGoalKinds[] = {
    {"element", element_goal},   {"saved", saved_goal}, {"window", window_goal},
    {"happened", happened_goal}, {"never", never_goal},
};

Result<Json> check_one(Engine& engine, const Json& goal, const std::string& where) {
    if (!goal.is_object()) return common::fail(where + ": expected an object");
    const GoalKind* kind = nullptr;
    for (const GoalKind& k : kGoalKinds)
        if (goal.contains(std::string(k.name))) {
            if (kind)
                return common::fail(where +
                                    ": one goal names one of element, saved, window, "
                                    "happened or never");
            kind = &k;
        }
    if (!kind) return common::fail(where + ": expected element, saved, window, happened or never");
    Verdict verdict = TRY(kind->check(engine, goal, where));
    Json out = {{"holds", verdict.holds}, {"seen", verdict.seen}, {"goal", kind->name}};
    if (goal.contains("says")) out["says"] = goal["says"];
    return out;
}

}  // namespace

Result<Json> check_goals(Engine& engine, const Json& request) {
    auto goals = request.find("goals");
    if (goals == request.end() || !goals->is_array() || goals->empty())
        return common::fail("bad request: \"goals\" must be a non-empty array");
    Json out = {{"holds", true}, {"goals", Json::array()}};
    for (std::size_t i = 0; i < goals->size(); ++i) {
        Json verdict = TRY(check_one(engine, (*goals)[i], "goals[" + std::to_string(i) + "]"));
        if (!verdict.value("holds", false)) out["holds"] = false;
        out["goals"].push_back(std::move(verdict));
    }
    return out;
}

}  // namespace sim
