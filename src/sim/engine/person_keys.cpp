#include "sim/engine/person_keys.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "sim/engine/request.h"
#include "sim/launch.h"
#include "sim/shortcut.h"

namespace sim {

namespace {

using common::Result;

// A combination as the person names it: modifiers and at most one other key.
struct KeyCombination {
    std::vector<std::string> modifiers;  // canonical names: cmd, shift, option, ctrl
    std::string key;                     // a key name, or empty for modifiers alone
};

std::string canonical_modifier(std::uint64_t flag) {
    switch (flag) {
        case kFlagCommand:
            return "cmd";
        case kFlagShift:
            return "shift";
        case kFlagOption:
            return "option";
        default:
            return "ctrl";
    }
}

Result<KeyCombination> parse_combination(const std::string& text) {
    KeyCombination out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t plus = text.find('+', start + 1);  // "cmd++" names the + key
        if (plus == std::string::npos) plus = text.size();
        std::string part = text.substr(start, plus - start);
        for (char& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        start = plus + 1;
        if (std::uint64_t flag = modifier_flag(part)) {
            out.modifiers.push_back(canonical_modifier(flag));
            continue;
        }
        if (!out.key.empty() || !key_code_of(part))
            return common::fail("bad request: unknown key \"" + part + "\" in \"" + text + "\"");
        out.key = part;
    }
    if (out.modifiers.empty() && out.key.empty())
        return common::fail("bad request: \"keys\" names no key");
    return out;
}

std::uint64_t held_flags(const Model& m) {
    std::uint64_t flags = 0;
    for (const std::string& name : m.held_keys) flags |= modifier_flag(name);
    return flags;
}

// The applications the switcher shows: ordinary ones (a bundle, no window above the normal
// layer), the front one first, then by their front-most window, windowless ones last.
std::vector<pid_t> switcher_order(const Model& m) {
    auto ordinary = [&](const App& app) {
        if (app.client || app.bundle_id.empty()) return false;
        return std::all_of(app.windows.begin(), app.windows.end(), [&](WindowId id) {
            const Window* w = m.window(id);
            return !w || w->layer == 0;
        });
    };
    std::vector<pid_t> order;
    auto add = [&](pid_t pid) {
        const App* app = m.app(pid);
        if (app && ordinary(*app) && std::find(order.begin(), order.end(), pid) == order.end())
            order.push_back(pid);
    };
    add(m.front_pid);
    for (WindowId id : m.stacking)
        if (const Window* w = m.window(id)) add(w->pid);
    for (const auto& [pid, app] : m.apps) add(pid);
    return order;
}

// Tab with Command down: the switcher opens on the application after the front one, or
// moves on (back with Shift).
void step_switcher(Engine& engine, bool backwards) {
    Model& m = engine.model();
    if (m.switcher_apps.empty()) {
        m.switcher_apps = switcher_order(m);
        m.switcher_at = 0;
    }
    const std::size_t n = m.switcher_apps.size();
    if (n == 0) return;
    m.switcher_at = backwards ? (m.switcher_at + n - 1) % n : (m.switcher_at + 1) % n;
}

// Command comes up: the application the switcher points at comes to the front.
void close_switcher(Engine& engine) {
    Model& m = engine.model();
    if (m.switcher_apps.empty()) return;
    pid_t chosen = m.switcher_apps[m.switcher_at];
    m.switcher_apps.clear();
    if (!m.app(chosen) || chosen == m.front_pid) return;
    activate_app(m, chosen);
    engine.log({{"kind", "activate"}, {"pid", chosen}, {"by", "app_switcher"}});
}

// The character a key types with these modifiers, if any: Command or Control type none.
std::string typed_text(const std::string& key, std::uint64_t flags) {
    if (flags & (kFlagCommand | kFlagControl)) return {};
    if (key == "space") return " ";
    if (key.size() != 1) return {};
    if (flags & kFlagShift)
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    return key;
}

// A key other than a modifier goes down: the system's switcher takes Command-Tab, the front
// application every other key.
void key_goes_down(Engine& engine, const std::string& key, std::uint64_t flags) {
    if (key == "tab" && (flags & kFlagCommand)) return step_switcher(engine, flags & kFlagShift);
    Model& m = engine.model();
    if (!m.app(m.front_pid)) return;
    InputEvent e;
    e.type = "key_down";
    e.key_code = *key_code_of(key);
    e.flags = flags;
    e.text = typed_text(key, flags);
    engine.deliver(m.front_pid, e, true);
}

void press_down(Engine& engine, const KeyCombination& keys) {
    Model& m = engine.model();
    for (const std::string& modifier : keys.modifiers) m.held_keys.insert(modifier);
    if (keys.key.empty()) return;
    key_goes_down(engine, keys.key, held_flags(m));
    m.held_keys.insert(keys.key);
}

void let_go(Engine& engine, const KeyCombination& keys) {
    Model& m = engine.model();
    if (!keys.key.empty()) m.held_keys.erase(keys.key);
    for (const std::string& modifier : keys.modifiers) m.held_keys.erase(modifier);
    if (!m.held_keys.contains("cmd")) close_switcher(engine);
}

}  // namespace

Result<Json> person_key(Engine& engine, const Json& request) {
    std::optional<std::string> text = req_string(request, "keys");
    if (!text) return common::fail("bad request: \"keys\" must be a string");
    const std::string phase = req_string(request, "phase").value_or("press");
    if (phase != "press" && phase != "down" && phase != "up")
        return common::fail("bad request: \"phase\" must be press, down or up");
    KeyCombination keys = TRY(parse_combination(*text));
    engine.touch_input();
    Model& m = engine.model();
    engine.log({{"kind", "person"},
                {"action", "key"},
                {"keys", *text},
                {"phase", phase},
                {"pid", m.front_pid}});
    if (phase != "up") press_down(engine, keys);
    if (phase != "down") let_go(engine, keys);
    Json held = Json::array();
    for (const std::string& name : m.held_keys) held.push_back(name);
    return Json{{"held", held}};
}

}  // namespace sim
