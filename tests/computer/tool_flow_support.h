// End-to-end harness for tool calls: a desktop process from a scene, the real helper on its
// socket, the desktop's log (with the helper's reads and panel calls switched on) and the
// person's hands. One test thread; every process is ended by its own id with its owner.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "support/desktop_and_helper.h"

namespace tool_e2e {

using common::Json;
using Clock = std::chrono::steady_clock;

class HelperOnDesktop {
  public:
    explicit HelperOnDesktop(const std::string& scene) : desktop_(scene) {
        if (desktop_.ready()) person({{"op", "reads"}, {"on", true}});
    }

    bool ready() const { return desktop_.ready(); }
    // The desktop process and the helper on it, for programs run against them.
    const test_support::DesktopAndHelper& desktop() const { return desktop_; }

    // One request to the helper: its whole response, and how long it took.
    Json request(Json line) {
        line["id"] = ++next_id_;
        const auto started = Clock::now();
        Json response = desktop_.request(line);
        took_ = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        return response;
    }
    // A tool call in session "e2e": its response.
    Json tool(const std::string& name, Json args, const std::string& turn = "t") {
        return request({{"op", "tool"},
                        {"tool", name},
                        {"session", "e2e"},
                        {"turn", turn},
                        {"args", std::move(args)}});
    }
    // A response as a failure message shows it: without pictures.
    static std::string shown(Json response) {
        if (response.is_object() && response["result"].is_object()) {
            response["result"].erase("images");
            response["result"].erase("screenshot");
        }
        return common::to_json(response);
    }
    // The "result" of a call that must succeed (null otherwise, with a failure).
    Json ok(const std::string& name, Json args, const std::string& turn = "t") {
        Json response = tool(name, std::move(args), turn);
        if (!response.is_object() || !response.value("ok", false)) {
            ADD_FAILURE() << name << ": " << shown(response);
            return nullptr;
        }
        return response["result"];
    }
    // The "error" of a call that must fail.
    std::string error(const std::string& name, Json args, const std::string& turn = "t") {
        Json response = tool(name, std::move(args), turn);
        if (!response.is_object() || response.value("ok", true)) {
            ADD_FAILURE() << name << " did not fail: " << shown(response);
            return "";
        }
        return response.value("error", "");
    }
    std::chrono::milliseconds took() const { return took_; }

    // A request to the desktop itself: every line of its answer.
    std::vector<Json> person(const Json& request) {
        std::optional<Json> value = desktop_.try_verb(request);
        if (!value) {
            ADD_FAILURE() << "refused: " << common::to_json(request);
            return {};
        }
        if (!value->is_array()) return {*value};
        return std::vector<Json>(value->begin(), value->end());
    }
    // The number of the last log entry.
    std::uint64_t mark() {
        std::vector<Json> log = person({{"op", "log"}, {"since", mark_}});
        if (!log.empty()) mark_ = log.back().value("seq", mark_);
        return mark_;
    }
    std::vector<Json> log(std::uint64_t since) { return person({{"op", "log"}, {"since", since}}); }
    std::vector<Json> log_of(const std::string& kind, std::uint64_t since) {
        std::vector<Json> out;
        for (Json& e : log(since))
            if (e.value("kind", "") == kind) out.push_back(std::move(e));
        return out;
    }

    // The helper's status panel (a layer-25 panel 400 points wide), once it is on screen.
    std::optional<Json> status_panel() {
        for (int i = 0; i < 100; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const Json& w : person({{"op", "windows"}}))
                if (w.value("layer", 0) == 25 && w["bounds"][2] == 400.0) return w;
        }
        return std::nullopt;
    }
    // The person presses Stop on the status panel.
    bool press_stop() {
        std::optional<Json> panel = status_panel();
        if (!panel) return false;
        const Json& b = (*panel)["bounds"];
        person({{"op", "click"}, {"x", b[0].get<double>() + 359}, {"y", b[1].get<double>() + 20}});
        return true;
    }

    // The person presses Stop once the helper has sent `key_downs` key-down events since
    // `since`; false when they never came.
    bool press_stop_after_key_downs(std::uint64_t since, std::size_t key_downs) {
        const auto given_up = Clock::now() + std::chrono::seconds(20);
        for (;;) {
            std::size_t downs = 0;
            for (const Json& e : log_of("event", since)) downs += e.value("type", "") == "key_down";
            if (downs >= key_downs) return press_stop();
            if (Clock::now() > given_up) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The number of the element whose tree line contains `text`.
    static std::uint64_t number_in(const Json& state, const std::string& text) {
        const std::string tree = state.is_object() ? state.value("tree", "") : "";
        const std::size_t at = tree.find(text);
        if (at == std::string::npos) {
            ADD_FAILURE() << text << " not in " << tree;
            return 0;
        }
        return std::stoull(tree.substr(tree.find('[', at) + 1));
    }

  private:
    test_support::DesktopAndHelper desktop_;
    int next_id_ = 0;
    std::uint64_t mark_ = 0;
    std::chrono::milliseconds took_{0};
};

// Seconds between two log entries.
inline double seconds_between(const Json& earlier, const Json& later) {
    return later.value("t", 0.0) - earlier.value("t", 0.0);
}

// What a log shows of key input that the person's Stop ended: the key events in all and the
// ones logged after the press of Stop (the first click on a panel button).
struct KeysAroundStop {
    bool pressed = false;
    std::size_t downs = 0;
    std::size_t ups = 0;
    std::size_t downs_after_press = 0;
    // From the press to the last key event after it; 0 when none came after it.
    double last_after_press = 0;
};

inline KeysAroundStop keys_around_stop(const std::vector<Json>& log) {
    KeysAroundStop seen;
    const Json* press = nullptr;
    for (const Json& e : log) {
        const std::string kind = e.value("kind", "");
        if (kind == "panel_click" && !press) press = &e;
        if (kind != "event") continue;
        const std::string type = e.value("type", "");
        if (type != "key_down" && type != "key_up") continue;
        (type == "key_down" ? seen.downs : seen.ups) += 1;
        if (!press) continue;
        seen.downs_after_press += type == "key_down";
        seen.last_after_press = seconds_between(*press, e);
    }
    seen.pressed = press != nullptr;
    return seen;
}

}  // namespace tool_e2e
