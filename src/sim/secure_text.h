// Secure text fields as a Mac shows them: whoever reads or looks at the value of an
// `AXSecureTextField` sees one bullet (U+2022) per character, never the text itself. The
// desktop keeps the clear text (typing edits it); only its reads and its pictures mask it.
#pragma once

#include <string>
#include <string_view>

#include "sim/model.h"

namespace sim {

inline constexpr std::string_view kSecureSubrole = "AXSecureTextField";

// Whether the element is a secure text field.
bool is_secure_field(const Element& e);

// One bullet per Unicode scalar of `text` (an invalid byte counts as one character).
std::string secure_bullets(std::string_view text);

}  // namespace sim
