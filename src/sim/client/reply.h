// What one call to the simulated desktop gives back, and how the desktop's answer lines
// (docs/desktop-protocol.md) are read into it.
//
// An answer holds the value ("v"), an accessibility error code ("ax") or the desktop's
// reason for refusing ("error"); a call that got no answer says whether it timed out or
// found no desktop to reach.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace sim::client {

struct Reply {
    enum class Kind { value, ax_error, error, timeout, unreachable };
    Kind kind = Kind::unreachable;
    common::Json value;      // Kind::value
    std::string value_text;  // Kind::value from `call_for_text`, in place of `value`
    std::int32_t ax = 0;     // Kind::ax_error
    std::string error;       // Kind::error

    bool ok() const { return kind == Kind::value; }
};

// The reply an answer holds; an answer with neither value nor code is an error, its reason
// "malformed answer" when it gives none.
Reply reply_from(common::Json answer);

// The reply in the answer line `line` when it is the answer to call `id`; nothing for lines
// that are answers to other calls or no JSON object (the reader's checks, UTF-8 in strings
// included). With `value_as_text` the value is left as its JSON text in `Reply::value_text`
// and `Reply::value` stays null, so a large answer is never built as a JSON value.
std::optional<Reply> reply_in_line(std::string_view line, std::uint64_t id, bool value_as_text);

}  // namespace sim::client
