// The accessibility element of the Linux desktop: an object on the accessibility bus, named
// by the bus name of the application that serves it and its object path. The application
// itself is its root object; an application whose bus name could not be found has an empty
// `bus` (every call on it finds the element gone). Private to the Linux platforms.
#pragma once

#include <sys/types.h>

#include <string>
#include <tuple>
#include <utility>

#include "platform/portable/cf_object.h"

namespace platform::linux_desktop {

struct BusElement final : portable::CfElement {
    BusElement(pid_t p, std::string b, std::string o, bool sw = false)
        : CfElement(p, sw), bus(std::move(b)), path(std::move(o)) {}
    std::string bus;
    std::string path;

    auto identity() const { return std::tie(bus, path); }
};

// The element `object` is, or null for anything else.
inline const BusElement* as_bus_element(computer::ffi::CfRef object) {
    return static_cast<const BusElement*>(portable::as_element(object));
}

}  // namespace platform::linux_desktop
