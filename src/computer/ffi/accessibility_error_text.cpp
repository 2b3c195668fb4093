// What accessibility failures mean to the agent, the same on every platform.
#include <fmt/format.h>

#include "computer/ffi/accessibility.h"

namespace computer::ffi {

std::string ax_error_message(AxCode code) {
    switch (code) {
        case kAxErrorApiDisabled:
            return "permission_missing: accessibility";
        case kAxErrorCannotComplete:
            return "the app did not respond to accessibility (it may be busy)";
        case kAxErrorInvalidElement:
            return "stale_state: the element is gone";
        default:
            return fmt::format("accessibility error {}", code);
    }
}

}  // namespace computer::ffi
