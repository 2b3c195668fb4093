// The Stop registry: the person's presses of the overlay's Stop button, per conversation
// session, kept in "computer-stops.json" in the configuration home so they survive a
// restart, and the check every tool call asks before it acts.
//
// A Stop blocks its session for the rest of the turn in which it was pressed; where either
// side has no turn, for 600 seconds. Every helper on the same configuration home shares the
// file: each check reads it again when it has changed, and every change is written back at
// once, merged with what the file holds then (see SharedStops), so a Stop pressed on one
// helper's panel also refuses that session and turn in the others. A failed write is
// reported on stderr and the change stays in force in this process.
//
// Threading: the overlay update (request thread) sets the current activity, the Stop button
// (main thread) records presses and tool calls (request thread) check. The current activity
// and the registry each have their own lock and the two are never held together; the
// registry lock is held across reading and saving, so file writes never interleave. The lock
// file that orders the writes of all helpers on the home is taken only under the registry
// lock, and only across one read and one write of the file. The hide hook runs with no lock
// held.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "computer/ui/stop_registry_file.h"
#include "computer/ui/stop_registry_shared.h"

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

    // REQUIRES `registry_mutex_`. Writes the view into `home`, reporting a failure on
    // stderr.
    void save_stops(const std::filesystem::path& home);
    // Whether `stop` still blocks a call in `turn`.
    bool applies(const Stop& stop, const std::optional<std::string>& turn) const;
    std::uint64_t now_seconds() const;

    common::Clock& clock_;
    HomeDirectory home_;

    std::mutex activity_mutex_;
    std::optional<Activity> activity_;

    std::mutex registry_mutex_;
    SharedStops stops_;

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
