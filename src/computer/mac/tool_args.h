// Strict readers for an action tool's `args`: every member has one JSON type, and a member
// that is missing or of another type is absent, so the tool's default applies. A count is a
// JSON integer >= 0 (a fractional or negative number is not one); a boolean is JSON true or
// false. Pure functions; no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_fwd.h"

namespace computer::mac {

// The member itself, of any type; null when `args` is not an object or lacks it.
const common::Json* tool_member(const common::Json& args, std::string_view name);

std::optional<bool> tool_bool(const common::Json& args, std::string_view name);
std::optional<std::string> tool_string(const common::Json& args, std::string_view name);
std::optional<std::uint64_t> tool_count(const common::Json& args, std::string_view name);

// A JSON integer of either sign that fits 64 signed bits.
std::optional<std::int64_t> tool_integer(const common::Json& args, std::string_view name);

}  // namespace computer::mac
