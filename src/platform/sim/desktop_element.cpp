// Elements of the simulated desktop are the same object when the desktop numbers them so.
#include "platform/sim/desktop_element.h"

namespace platform::portable {

bool same_identity(const CfElement& a, const CfElement& b) {
    return same_identity_as<sim::DesktopElement>(a, b);
}

}  // namespace platform::portable
