// The tree text the agent reads: one line per numbered element, indented two spaces per
// numbered ancestor, naming the element's kind, its texts, its state flags and, last, the
// number the agent passes back as `element`.
//
// The sanitisers keep every attribute text on one line, quoted and bounded, whatever bytes
// it holds (texts that are not UTF-8 are read with replacement characters). All work is
// linear in the text. Pure functions; no state; callable from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "computer/mac/element_info.h"

namespace computer::mac {

// One complete line, ending in a line feed: `indent` levels of indentation, then the
// element's kind, texts and flags, then " [n]".
std::string element_line(const ElementInfo& info, std::size_t indent, std::uint64_t n);
// The same line appended to `out`, for building a whole tree without temporaries.
void append_element_line(std::string& out, const ElementInfo& info, std::size_t indent,
                         std::uint64_t n);

// The element's kind as printed: a naming subrole or else the role, without a leading
// "AX", ASCII lower-cased ("AXPopUpButton" -> "popupbutton").
std::string role_name(std::string_view role, const std::optional<std::string>& subrole);

// Titles, descriptions, placeholders and most values: line feeds shown as "\n", carriage
// returns dropped, trimmed, at most 200 characters (then "…"), double quotes escaped.
std::string one_line_text(std::string_view text);

// Text-area values: blank-line runs collapsed to one empty line, trailing white space of
// each line dropped, line feeds shown as "\n" and double quotes escaped; a result longer
// than 400 characters keeps its first 120 and last 260 around " … ".
std::string multi_line_text(std::string_view text);

}  // namespace computer::mac
