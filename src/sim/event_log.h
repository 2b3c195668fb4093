// The desktop's event log: what happened on the desktop, numbered from 1 in the order it
// happened (see docs/control-verbs.md for the entries).
//
// The log keeps the newest `capacity` entries, so a desktop that serves for hours holds a
// fixed amount of memory; older entries are dropped. Numbers keep counting across the drops
// and are never reused, so a reader asking for the entries after a number it saw is told how
// many of them are gone (`dropped_after`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "common/json.h"

namespace sim {

// About 1 KB an entry: the desktop's log holds some 10 MB at most.
inline constexpr std::size_t kEventLogCapacity = 10000;

struct LogEntry {
    std::uint64_t seq = 0;
    common::Json fields;  // {"kind": ..., "seq": seq, ...}
};

class EventLog {
  public:
    EventLog() = default;
    // REQUIRES: `capacity` is at least 1.
    explicit EventLog(std::size_t capacity) : capacity_(capacity) {}

    // Keeps `fields` as the next entry, with its number as "seq"; dropping the oldest when
    // full. Returns the number.
    std::uint64_t append(common::Json fields);

    // The entry numbered `seq` while it is kept, else null.
    common::Json* find(std::uint64_t seq);

    // How many entries numbered after `since` were made but are no longer kept.
    std::uint64_t dropped_after(std::uint64_t since) const;

    // The kept entries numbered after `since` (of `kind` alone, when given), oldest first, as
    // the desktop's log verbs answer them: when entries after `since` were dropped, the first
    // entry answered says how many in "dropped".
    common::Json entries_after(std::uint64_t since, std::string_view kind = {}) const;

    // The kept entries, oldest first.
    std::deque<LogEntry>::const_iterator begin() const { return entries_.begin(); }
    std::deque<LogEntry>::const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }

  private:
    std::size_t capacity_ = kEventLogCapacity;
    std::deque<LogEntry> entries_;
    std::uint64_t next_seq_ = 1;
};

}  // namespace sim
