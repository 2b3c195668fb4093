#include "computer/ui/stop_registry_shared.h"

#include <utility>

#include "config/file_lock.h"
#include "config/private_file.h"

namespace computer::ui {

void SharedStops::refresh(const std::filesystem::path& file) {
    // The same text names the same file; comparing path components would cost more.
    if (seen_ && seen_->file.native() == file.native() && seen_->stamp == config::stamp_of(file))
        return;
    read(file);
}

void SharedStops::read(const std::filesystem::path& file) {
    config::RegularFile on_disk = config::read_regular_file(file, kMaxStopsFileBytes);
    seen_ = Seen{file, on_disk.stamp};
    std::optional<StopMap> stops;
    if (on_disk.bytes) stops = parse_stops(*on_disk.bytes);
    apply_unsaved(stops ? std::move(*stops) : StopMap{});
}

void SharedStops::apply_unsaved(StopMap on_disk) {
    // A removal whose Stop the file no longer holds has nothing left to do.
    std::erase_if(unsaved_removals_, [&](const auto& removal) {
        auto found = on_disk.find(removal.first);
        if (found == on_disk.end() || found->second != removal.second) return true;
        on_disk.erase(found);
        return false;
    });
    for (const auto& [session, stop] : unsaved_records_) on_disk.insert_or_assign(session, stop);
    stops_ = std::move(on_disk);
}

const Stop* SharedStops::find(std::string_view session) const {
    auto found = stops_.find(std::string(session));
    return found == stops_.end() ? nullptr : &found->second;
}

void SharedStops::record(std::string session, Stop stop) {
    unsaved_removals_.erase(session);
    unsaved_records_.insert_or_assign(session, stop);
    stops_.insert_or_assign(std::move(session), std::move(stop));
}

void SharedStops::remove(const std::string& session) {
    auto found = stops_.find(session);
    if (found == stops_.end()) return;
    unsaved_records_.erase(session);
    unsaved_removals_.insert_or_assign(session, std::move(found->second));
    stops_.erase(found);
}

void SharedStops::clear() {
    unsaved_records_.clear();
    for (auto& [session, stop] : stops_)
        unsaved_removals_.insert_or_assign(session, std::move(stop));
    stops_.clear();
}

common::Status SharedStops::save(const std::filesystem::path& file,
                                 const std::filesystem::path& lock_file) {
    // Without the lock, helpers on the home can again lose each other's Stops, but a Stop
    // that the person pressed is still written.
    [[maybe_unused]] const auto lock = config::FileLock::acquire(lock_file);
    read(file);
    if (auto written = config::write_private(file, serialize_stops(stops_)); !written)
        return written;
    unsaved_records_.clear();
    unsaved_removals_.clear();
    seen_ = Seen{file, config::stamp_of(file)};
    return {};
}

}  // namespace computer::ui
