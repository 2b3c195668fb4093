// A method call written straight as the bytes D-Bus sends, for the calls a walk makes by the
// hundred (GetExtents, GetChildren, GetAll, ...): libdbus builds a message field by field,
// checking and rewriting its header at every step, which costs more than the call's round
// trip to the application on this side.
//
// A call holds its object, interface, method and arguments (unsigned and signed 32-bit
// numbers and strings); `bytes` gives the whole message, little-endian, with a serial and,
// for the bus to route it, a destination. Names are checked with libdbus's own validators, so
// that no call written here is one the bus or the application would refuse as malformed.
// Private to the Linux platforms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace platform::linux_desktop {

class WireCall {
  public:
    WireCall(std::string_view bus, std::string_view path, std::string_view interface,
             std::string_view method);

    WireCall& u32(std::uint32_t value) & { return add_u32('u', value); }
    WireCall& i32(std::int32_t value) & { return add_u32('i', static_cast<std::uint32_t>(value)); }
    WireCall& string(std::string_view text) & { return add_string(text); }
    WireCall&& u32(std::uint32_t value) && { return std::move(u32(value)); }
    WireCall&& i32(std::int32_t value) && { return std::move(i32(value)); }
    WireCall&& string(std::string_view text) && { return std::move(string(text)); }

    const std::string& bus() const { return bus_; }
    // Whether every name and argument is one D-Bus allows (else the call is not sent).
    bool valid() const { return valid_; }

    // The message with `serial`, its destination set to the bus name when `with_destination`.
    std::string bytes(std::uint32_t serial, bool with_destination) const;

  private:
    WireCall& add_u32(char type, std::uint32_t value);
    WireCall& add_string(std::string_view text);

    std::string bus_, path_, interface_, method_;
    std::string signature_;
    std::string body_;
    bool valid_ = true;
};

}  // namespace platform::linux_desktop
