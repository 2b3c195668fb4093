// The application object, as this build provides it: the helper's process becomes one whose
// panels are windows of the simulated desktop, which it starts first when none is given (the
// main queue and its event loop are platform/portable/main_queue.cpp).
#include "computer/ffi/appkit.h"

#include "platform/sim/embedded_desktop.h"

namespace computer::ffi {

void make_accessory_application() {
    platform::sim::ensure_desktop();
}

}  // namespace computer::ffi
