#include "computer/ui/stop_registry.h"

#include <fmt/format.h>

#include <cstdio>
#include <system_error>

#include "config/home.h"

namespace computer::ui {

namespace {

constexpr std::uint64_t kUnknownTurnLifetimeSeconds = 600;
// A press that finds more Stops than this starts the registry afresh, so it cannot grow
// without bound over many sessions.
constexpr std::size_t kMaxStops = 1024;

}  // namespace

StopRegistry::StopRegistry(common::Clock& clock, HomeDirectory home)
    : clock_(clock), home_(home ? std::move(home) : HomeDirectory(config::home)) {}

std::uint64_t StopRegistry::now_seconds() const {
    const auto since_epoch = clock_.wall_now().time_since_epoch();
    if (since_epoch.count() < 0) return 0;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

void StopRegistry::save_stops(const std::filesystem::path& home) {
    const std::filesystem::path file = home / kStopsFileName;
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (auto written = stops_.save(file, home / kStopsLockFileName); !written) {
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
        const std::filesystem::path home = home_();
        stops_.refresh(home / kStopsFileName);
        if (stops_.size() > kMaxStops) stops_.clear();
        stops_.record(std::move(activity->session), Stop{std::move(activity->turn), now_seconds()});
        save_stops(home);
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
    const std::filesystem::path home = home_();
    stops_.refresh(home / kStopsFileName);
    const Stop* stop = stops_.find(session);
    if (!stop) return false;
    if (applies(*stop, turn)) return true;
    stops_.remove(std::string(session));
    save_stops(home);
    return false;
}

bool StopRegistry::applies(const Stop& stop, const std::optional<std::string>& turn) const {
    // Another turn means the person's Stop has been answered by a new request.
    if (turn && stop.turn) return *turn == *stop.turn;
    // A clock before the epoch cannot measure the age; keep blocking.
    if (clock_.wall_now().time_since_epoch().count() < 0) return true;
    const std::uint64_t now = now_seconds();
    const std::uint64_t age = now > stop.at ? now - stop.at : 0;
    return age < kUnknownTurnLifetimeSeconds;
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
