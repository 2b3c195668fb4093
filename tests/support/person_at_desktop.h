// What a person does at a simulated desktop and what its event log shows, the same whether
// the desktop runs in this process or as its own: control verbs sent as request objects
// ({"op": "permission", ...}), answered with the desktop's answer object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"

namespace test_support {

class PersonAtDesktop {
  public:
    virtual ~PersonAtDesktop() = default;

    // A verb or platform call: the desktop's whole answer ({"v": ...}, {"error": ...} or
    // {"ax": ...}), or null when none came.
    virtual common::Json control(common::Json request) = 0;
    // The "v" of a verb that must succeed (a failing test otherwise gets null).
    common::Json verb(common::Json request);
    // The "v" of a verb, or none when the desktop refused it.
    std::optional<common::Json> try_verb(common::Json request);

    // Event-log entries after `since`.
    std::vector<common::Json> log(std::uint64_t since = 0);
    // The entries of one kind.
    std::vector<common::Json> log_of(const std::string& kind, std::uint64_t since = 0);
    // The number of the last log entry (for `since`).
    std::uint64_t log_mark();
    // The entries added since the last call.
    std::vector<common::Json> new_log();

  private:
    std::uint64_t seen_ = 0;
};

// The entries of one kind among `entries`.
std::vector<common::Json> of_kind(const std::vector<common::Json>& entries,
                                  const std::string& kind);

}  // namespace test_support
