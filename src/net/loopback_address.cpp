#include "net/loopback_address.h"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <cstring>

namespace net {

common::Result<LoopbackAddress> loopback_address(std::string_view host) {
    std::string text(host);
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
    }
    if (text == "localhost") return LoopbackAddress{"127.0.0.1", false};
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        if ((ntohl(v4.s_addr) >> 24) == 127) return LoopbackAddress{text, false};
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1 &&
        std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0) {
        return LoopbackAddress{"::1", true};
    }
    return common::fail(fmt::format(
        "{}: not a loopback address; only 127.0.0.1, ::1 or localhost are served", host));
}

std::string http_url(const LoopbackAddress& address, int port) {
    if (address.ipv6) return fmt::format("http://[{}]:{}", address.ip, port);
    return fmt::format("http://{}:{}", address.ip, port);
}

}  // namespace net
