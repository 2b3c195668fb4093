// The accessibility element of the simulated desktop: element `id` of process `pid`, as the
// desktop numbers them (element 0 is the application itself). Private to platform/sim.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <tuple>

#include "platform/portable/cf_object.h"

namespace platform::sim {

struct DesktopElement final : portable::CfElement {
    DesktopElement(pid_t p, std::uint64_t i, bool sw = false) : CfElement(p, sw), id(i) {}
    std::uint64_t id;

    auto identity() const { return std::tie(pid, id); }
};

// The element `object` is, or null for anything else.
inline const DesktopElement* as_desktop_element(computer::ffi::CfRef object) {
    return static_cast<const DesktopElement*>(portable::as_element(object));
}

}  // namespace platform::sim
