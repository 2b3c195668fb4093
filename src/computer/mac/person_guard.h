// The person guard: a foreground action waits until the person has left keyboard and mouse
// alone for 1.5 s, and is refused when that does not happen within 6 s or when the person
// presses Stop. Input within 0.3 s of this process's own last foreground post counts as the
// helper's own, not the person's.
//
// Stop is checked first on every pass, so a Stop pressed during the wait ends it within one
// 200 ms poll. No lock is held while waiting. Request thread only; blocks while waiting.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/error.h"
#include "computer/mac/input_state.h"

namespace computer::mac {

// The guard a tool runs before foreground input; bound to one request's session and turn.
using PersonGuard = std::function<common::Status()>;

struct GuardSenses {
    // Whether the person pressed Stop for this session and turn.
    std::function<bool()> stopped;
    // Seconds since the last input of any kind, this process's posted events included.
    std::function<double()> idle_seconds;
};

common::Status person_guard(const GuardSenses& senses, const InputContext& input = process_input());

// The guard of one request: the process's Stop registry for `session` and `turn`, the
// system's idle timer and the process's input state.
PersonGuard bind_person_guard(std::string session, std::optional<std::string> turn);

}  // namespace computer::mac
