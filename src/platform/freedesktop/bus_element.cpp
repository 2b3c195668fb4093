// Elements of the Linux desktop are the same object when they name the same object path of
// the same bus name.
#include "platform/freedesktop/bus_element.h"

namespace platform::portable {

bool same_identity(const CfElement& a, const CfElement& b) {
    return same_identity_as<linux_desktop::BusElement>(a, b);
}

}  // namespace platform::portable
