// The screen with the keyboard focus: the primary one, since no platform here says which
// screen holds the focus.
#include "computer/ffi/appkit.h"

namespace computer::ffi {

std::optional<Screen> main_screen() {
    std::vector<Screen> all = screens();
    if (all.empty()) return std::nullopt;
    return all.front();
}

}  // namespace computer::ffi
