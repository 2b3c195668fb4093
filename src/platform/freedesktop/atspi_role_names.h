// The names of the accessibility roles by their number, as AT-SPI defines them.
//
// Toolkits answer GetRoleName in words of their own (GTK 4 says "text box" and "widget" where
// GTK 3 and Qt say "text" and "filler"); the number GetRole answers means the same role in
// every toolkit. The role table (atspi_roles.h) is written in these names. Private to the
// Linux platforms.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::linux_desktop {

// The name of role number `role`; "unknown" for a number past the roles defined.
std::string_view atspi_role_name(std::uint32_t role);

}  // namespace platform::linux_desktop
