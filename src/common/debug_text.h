// The debug form of a text, as messages quote outside names: in double quotes, with `"` and
// `\` escaped, tab, carriage return, line feed and NUL as \t \r \n \0, and every other
// control, format, separator, private-use, unassigned or combining character as \u{...} in
// lower-case hexadecimal, so that invisible characters show. A pure function; no state.
#pragma once

#include <string>
#include <string_view>

namespace common {

// `text` is UTF-8; invalid sequences are read as U+FFFD.
std::string debug_quoted(std::string_view text);

}  // namespace common
