// The person's Stop in the middle of a tool's input. Typing and key lists ask the request's
// Stop check before every character and every combination, and once it answers yes they send
// nothing more; a combination already under way is let go first, so no key is left down.
// The tool then fails with the refusal every later call of the turn gets, followed by how much
// went out: "...; 312 of 2500 characters were typed", "...; 3 of 10 keys were pressed".
//
// A character is a Unicode scalar value of the text as typed (the unit typing paces by, and
// the count of the "typed {n} characters" sentence); a key is one combination of the list,
// whether accessibility did it or key events. The noun follows the total ("of 1 key", "of 10
// keys"), the verb the number sent ("1 ... was", "0 ... were"). A batch reports the same count
// after its own Stop reason. Where foreground input was also withheld because the target left
// the front, the front check's error answers instead (front_check.h): the rest was not sent
// either way, and the next call of the turn meets the Stop. Pure texts; the check itself is
// the caller's.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"

namespace computer::mac {

// Whether the person pressed Stop for the request's session and turn. Asked on the request
// thread between inputs, so it must be cheap; an empty check never stops.
using StopCheck = std::function<bool()>;

inline bool stop_seen(const StopCheck& stopped) {
    return stopped && stopped();
}

// What a Stop makes a batch report, and every tool call of its turn answer.
inline constexpr std::string_view kStoppedByUser =
    "stopped_by_user: the person pressed Stop on their screen";
inline constexpr std::string_view kStoppedForTheTurn =
    "stopped_by_user: the person pressed Stop on their screen; do not use it again in this turn";

// "{sent} of {total} characters were typed".
std::string characters_typed(std::size_t sent, std::size_t total);
// "{sent} of {total} keys were pressed".
std::string keys_pressed(std::size_t sent, std::size_t total);

// `reason` followed by what went out before the Stop: "{reason}; {sent}".
std::string with_what_was_sent(std::string_view reason, std::string_view sent);

// The error of a tool whose input a Stop ended; `sent` says how much went out.
common::Error input_stopped(std::string_view sent);
// What an `input_stopped` error says went out; none for any other error.
std::optional<std::string> sent_before_stop(const common::Error& error);

}  // namespace computer::mac
