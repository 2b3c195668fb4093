// A GetItems reply read straight from its bytes as D-Bus marshals them, for the one form of
// items the current bridges send, a((so)(so)(so)iiassusau).
//
// Reading a reply of a few hundred objects field by field through libdbus's iterator costs more
// than the rest of a capture's reading; this reader walks the bytes once, checking every length
// and offset against the message's end. It takes little-endian messages only (what the
// applications of this machine send) and refuses anything it does not expect: the caller then
// reads the reply with libdbus's iterator. Private to the Linux platforms.
#pragma once

#include <string_view>
#include <vector>

#include "platform/freedesktop/atspi_cache.h"

namespace platform::linux_desktop {

// One item: the object's bus name and path (views into the message) and its facts.
struct WireItem {
    std::string_view bus;
    std::string_view path;
    CachedObject object;
};

// The items of `message`, a whole marshalled GetItems reply (header and body, as
// dbus_message_marshal gives it) whose signature the caller has checked. Empty when the bytes
// are not such a reply: short, inconsistent lengths, big-endian, or trailing bytes.
std::optional<std::vector<WireItem>> read_wire_items(std::string_view message);

}  // namespace platform::linux_desktop
