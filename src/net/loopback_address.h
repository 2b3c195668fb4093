// The addresses the loopback server may listen on: the loopback interface and nothing else.
#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace net {

struct LoopbackAddress {
    std::string ip;  // "127.0.0.1", "::1", ...
    bool ipv6 = false;
};

// `host` as a loopback address: an IPv4 address in 127.0.0.0/8, "::1" (with or without
// brackets), or "localhost" (127.0.0.1). Any other name or address is refused, with a message
// that says only loopback is served.
common::Result<LoopbackAddress> loopback_address(std::string_view host);

// "http://HOST:PORT", with IPv6 hosts in brackets.
std::string http_url(const LoopbackAddress& address, int port);

}  // namespace net
