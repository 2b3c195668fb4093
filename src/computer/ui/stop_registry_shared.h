// The Stops of one configuration home as this process sees them. Other helpers on the same
// home (other agents at the same Mac) read and rewrite the same file, so it is read again
// whenever it has changed, and every save rewrites it from a fresh read.
//
// The view is the file as last read with this process's unsaved changes on top; a change is
// unsaved until a write that holds it succeeds. For every session this process has not
// changed since, the file decides, so a Stop pressed in another helper applies here and a
// Stop another helper's check removed is gone here too. This process's own changes decide
// for the sessions they touch:
// - a Stop it records replaces whatever the file holds for that session;
// - a removal (a check that found the Stop no longer applies, or the clearing of a press
//   that found too many Stops) takes away the very Stop it judged, and nothing else: a
//   different Stop found for that session later is a press it never saw, and it stays.
// So the clearing removes every Stop the press found, whoever recorded it, and a Stop that
// another helper records after that is kept.
//
// Not thread-safe: the Stop registry calls it under its registry lock only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "computer/ui/stop_registry_file.h"
#include "config/regular_file.h"

namespace computer::ui {

class SharedStops {
  public:
    // Reads `file` again when it is not the file last read or written here, or has changed
    // since (its inode, size or modification time); `stat` alone when it has not. A file
    // that cannot be read (no regular file, longer than kMaxStopsFileBytes, malformed) holds
    // no Stops.
    void refresh(const std::filesystem::path& file);

    // The session's Stop in the view, if any.
    const Stop* find(std::string_view session) const;
    std::size_t size() const { return stops_.size(); }

    // Unsaved changes to the view: a press's Stop, the removal of a session's Stop, the
    // removal of all.
    void record(std::string session, Stop stop);
    void remove(const std::string& session);
    void clear();

    // Holding the exclusive lock on `lock_file`, reads `file` afresh, puts the unsaved
    // changes on top and writes the result with the private write. On success the changes
    // are saved; on failure they stay in the view, also across later reads. Where the lock
    // file cannot be opened the write goes ahead without it.
    common::Status save(const std::filesystem::path& file, const std::filesystem::path& lock_file);

  private:
    struct Seen {
        std::filesystem::path file;
        std::optional<config::FileStamp> stamp;
    };

    void read(const std::filesystem::path& file);
    void apply_unsaved(StopMap on_disk);

    std::optional<Seen> seen_;
    StopMap stops_;
    StopMap unsaved_records_;
    StopMap unsaved_removals_;  // each session's Stop as it was when removed
};

}  // namespace computer::ui
