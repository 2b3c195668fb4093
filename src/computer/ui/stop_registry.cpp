#include "computer/ui/stop_registry.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "config/home.h"
#include "config/private_file.h"

namespace computer::ui {

namespace {

constexpr std::uint64_t kUnknownTurnLifetimeSeconds = 600;
// A press that finds more Stops than this starts the registry afresh, so it cannot grow
// without bound over many sessions.
constexpr std::size_t kMaxStops = 1024;

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return std::move(bytes).str();
}

}  // namespace

StopRegistry::StopRegistry(common::Clock& clock, HomeDirectory home)
    : clock_(clock), home_(home ? std::move(home) : HomeDirectory(config::home)) {}

std::filesystem::path StopRegistry::stops_file() const {
    return home_() / kStopsFileName;
}

std::uint64_t StopRegistry::now_seconds() const {
    const auto since_epoch = clock_.wall_now().time_since_epoch();
    if (since_epoch.count() < 0) return 0;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

void StopRegistry::load_stops() {
    if (loaded_) return;
    loaded_ = true;
    // A missing, unreadable or malformed file means no Stops; it stays as it is until the
    // next save replaces it.
    if (auto bytes = read_whole_file(stops_file())) {
        if (auto stops = parse_stops(*bytes)) stops_ = std::move(*stops);
    }
}

void StopRegistry::save_stops() {
    const std::filesystem::path path = stops_file();
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    if (auto written = config::write_private(path, serialize_stops(stops_)); !written) {
        std::fputs(
            fmt::format("kov computer use: could not keep Stop: {}\n", written.error().render())
                .c_str(),
            stderr);
    }
}

void StopRegistry::set_current_activity(std::string session, std::optional<std::string> turn) {
    std::lock_guard lock(activity_mutex_);
    activity_ = Activity{std::move(session), std::move(turn)};
}

void StopRegistry::record_stop() {
    std::optional<Activity> activity;
    {
        std::lock_guard lock(activity_mutex_);
        activity = activity_;
    }
    if (activity) {
        std::lock_guard lock(registry_mutex_);
        load_stops();
        if (stops_.size() > kMaxStops) stops_.clear();
        stops_.insert_or_assign(std::move(activity->session),
                                Stop{std::move(activity->turn), now_seconds()});
        save_stops();
    }
    std::function<void()> hide;
    {
        std::lock_guard lock(hook_mutex_);
        hide = hide_hook_;
    }
    if (hide) hide();
}

bool StopRegistry::is_stopped(std::string_view session, const std::optional<std::string>& turn) {
    std::lock_guard lock(registry_mutex_);
    load_stops();
    auto found = stops_.find(std::string(session));
    if (found == stops_.end()) return false;
    const Stop& stop = found->second;
    bool applies;
    if (turn && stop.turn) {
        // Another turn means the person's Stop has been answered by a new request.
        applies = *turn == *stop.turn;
    } else if (clock_.wall_now().time_since_epoch().count() < 0) {
        // A clock before the epoch cannot measure the age; keep blocking.
        applies = true;
    } else {
        const std::uint64_t now = now_seconds();
        const std::uint64_t age = now > stop.at ? now - stop.at : 0;
        applies = age < kUnknownTurnLifetimeSeconds;
    }
    if (!applies) {
        stops_.erase(found);
        save_stops();
    }
    return applies;
}

void StopRegistry::set_hide_hook(std::function<void()> hook) {
    std::lock_guard lock(hook_mutex_);
    hide_hook_ = std::move(hook);
}

StopRegistry& stop_registry() {
    static StopRegistry registry(common::real_clock());
    return registry;
}

void set_current_activity(std::string session, std::optional<std::string> turn) {
    stop_registry().set_current_activity(std::move(session), std::move(turn));
}

void record_stop() {
    stop_registry().record_stop();
}

bool is_stopped(std::string_view session, const std::optional<std::string>& turn) {
    return stop_registry().is_stopped(session, turn);
}

}  // namespace computer::ui
