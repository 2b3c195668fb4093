/*
 * Keeps a bounded run of numbered JSON entries: `append` numbers them consecutively and drops from
 * the front, so `find` can index by number and the count of lost entries is a subtraction.
 */
#include "sim/event_log.h"

namespace sim {

std::uint64_t EventLog::append(common::Json fields) {
    const std::uint64_t seq = next_seq_++;
    fields["seq"] = seq;
    if (entries_.size() == capacity_) entries_.pop_front();
    entries_.push_back(LogEntry{seq, std::move(fields)});
    return seq;
}

common::Json* EventLog::find(std::uint64_t seq) {
    if (entries_.empty() || seq < entries_.front().seq || seq > entries_.back().seq) return nullptr;
    // Numbers are consecutive within the ring.
    return &entries_[seq - entries_.front().seq].fields;
}

std::uint64_t EventLog::dropped_after(std::uint64_t since) const {
    const std::uint64_t first_kept = entries_.empty() ? next_seq_ : entries_.front().seq;
    // If 5 is the oldest kept and `since` is 2, entries 3 and 4 are gone: 5 - 1 - 2 = 2.
    return since < first_kept ? first_kept - 1 - since : 0;
}

common::Json EventLog::entries_after(std::uint64_t since, std::string_view kind) const {
    common::Json out = common::Json::array();
    for (const LogEntry& entry : entries_) {
        if (entry.seq <= since) continue;
        if (!kind.empty() && entry.fields.value("kind", "") != kind) continue;
        out.push_back(entry.fields);
    }
    // Set on the copy being answered, not on the kept entry. The count covers dropped entries of
    // every kind, even when `kind` filters the answer.
    if (const std::uint64_t dropped = dropped_after(since); dropped > 0 && !out.empty())
        out.front()["dropped"] = dropped;
    return out;
}

}  // namespace sim
