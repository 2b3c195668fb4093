// The Stop registry: the person's presses of the overlay's Stop button, per conversation
// session, kept in "computer-stops.json" in the configuration home so they survive a
// restart, and the check every tool call asks before it acts.
//
// A Stop blocks its session for the rest of the turn in which it was pressed; where either
// side has no turn, for 600 seconds. The registry is read from disk once, on first use;
// afterwards memory is authoritative and every change is written back at once. A failed
// write is reported on stderr and the change stays in memory.
//
// Threading: the overlay update (request thread) sets the current activity, the Stop button
// (main thread) records presses and tool calls (request thread) check. The current activity
// and the registry each have their own lock and the two are never held together; the
// registry lock is held across loading and saving, so file writes never interleave. The
// hide hook runs with no lock held.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "computer/ui/stop_registry_file.h"

namespace computer::ui {

class StopRegistry {
  public:
    using HomeDirectory = std::function<std::filesystem::path()>;

    // `home` names the configuration home; it is asked afresh on every load and save.
    explicit StopRegistry(common::Clock& clock, HomeDirectory home = {});

    StopRegistry(const StopRegistry&) = delete;
    StopRegistry& operator=(const StopRegistry&) = delete;

    // Whom a press of Stop is charged to: the session and turn the overlay now shows.
    void set_current_activity(std::string session, std::optional<std::string> turn);

    // The Stop button's action: records a Stop for the current activity (if there has been
    // one), then hides the overlay through the hide hook.
    void record_stop();

    // True when `session` has a Stop that applies to `turn`; a Stop that no longer applies
    // is removed.
    bool is_stopped(std::string_view session, const std::optional<std::string>& turn);

    // What a press does to the overlay: cancel its pending automatic hide and hide it now.
    void set_hide_hook(std::function<void()> hook);

  private:
    struct Activity {
        std::string session;
        std::optional<std::string> turn;
    };

    std::filesystem::path stops_file() const;
    // Both REQUIRE `registry_mutex_`.
    void load_stops();
    void save_stops();
    std::uint64_t now_seconds() const;

    common::Clock& clock_;
    HomeDirectory home_;

    std::mutex activity_mutex_;
    std::optional<Activity> activity_;

    std::mutex registry_mutex_;
    bool loaded_ = false;
    StopMap stops_;

    std::mutex hook_mutex_;
    std::function<void()> hide_hook_;
};

// The process's registry, on the real clock and the configuration home.
StopRegistry& stop_registry();

// The process registry's operations, for the overlay, the Stop button and tool calls.
void set_current_activity(std::string session, std::optional<std::string> turn);
void record_stop();
bool is_stopped(std::string_view session, const std::optional<std::string>& turn);

}  // namespace computer::ui
