#include "platform/freedesktop/atspi_wire_call.h"

#include <dbus/dbus.h>

namespace platform::linux_desktop {

namespace {

// The header fields a call carries, by their codes in the message header.
enum HeaderField : char {
    kPath = 1,
    kInterface = 2,
    kMember = 3,
    kDestination = 6,
    kSignature = 8,
};

void pad_to(std::string& out, std::size_t n) {
    out.append((n - out.size() % n) % n, '\0');
}

void append_u32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

// A header field: its code, a variant's one-letter signature, then the value.
void append_field(std::string& out, HeaderField code, char type, std::string_view value) {
    pad_to(out, 8);
    out.push_back(code);
    out.push_back(1);
    out.push_back(type);
    out.push_back('\0');
    if (type == 'g') {
        out.push_back(static_cast<char>(value.size()));
    } else {
        pad_to(out, 4);
        append_u32(out, static_cast<std::uint32_t>(value.size()));
    }
    out.append(value);
    out.push_back('\0');
}

}  // namespace

WireCall::WireCall(std::string_view bus, std::string_view path, std::string_view interface,
                   std::string_view method)
    : bus_(bus), path_(path), interface_(interface), method_(method) {
    valid_ = !bus_.empty() && dbus_validate_bus_name(bus_.c_str(), nullptr) &&
             dbus_validate_path(path_.c_str(), nullptr) &&
             dbus_validate_interface(interface_.c_str(), nullptr) &&
             dbus_validate_member(method_.c_str(), nullptr) &&
             bus_.size() == std::char_traits<char>::length(bus_.c_str()) &&
             path_.size() == std::char_traits<char>::length(path_.c_str());
}

WireCall& WireCall::add_u32(char type, std::uint32_t value) {
    signature_.push_back(type);
    pad_to(body_, 4);
    append_u32(body_, value);
    return *this;
}

WireCall& WireCall::add_string(std::string_view text) {
    const std::string kept(text);
    if (kept.find('\0') != std::string::npos || !dbus_validate_utf8(kept.c_str(), nullptr))
        valid_ = false;
    signature_.push_back('s');
    pad_to(body_, 4);
    append_u32(body_, static_cast<std::uint32_t>(text.size()));
    body_.append(text);
    body_.push_back('\0');
    return *this;
}

std::string WireCall::bytes(std::uint32_t serial, bool with_destination) const {
    constexpr std::size_t kFixedHeader = 16;
    std::string out;
    out.reserve(kFixedHeader + 32 + path_.size() + interface_.size() + method_.size() +
                bus_.size() + signature_.size() + body_.size() + 48);
    out.append({'l', static_cast<char>(DBUS_MESSAGE_TYPE_METHOD_CALL), '\0', '\1'});
    append_u32(out, static_cast<std::uint32_t>(body_.size()));
    append_u32(out, serial);
    append_u32(out, 0);  // the fields' length, once they are written
    append_field(out, kPath, 'o', path_);
    append_field(out, kInterface, 's', interface_);
    append_field(out, kMember, 's', method_);
    if (with_destination) append_field(out, kDestination, 's', bus_);
    if (!signature_.empty()) append_field(out, kSignature, 'g', signature_);
    const auto fields = static_cast<std::uint32_t>(out.size() - kFixedHeader);
    for (int i = 0; i < 4; ++i) out[12 + i] = static_cast<char>(fields >> (8 * i));
    pad_to(out, 8);
    out.append(body_);
    return out;
}

}  // namespace platform::linux_desktop
