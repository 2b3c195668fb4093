#include "net/request_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace net {

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool equal_in_constant_time(std::string_view a, std::string_view b) {
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    }
    return difference == 0;
}

}  // namespace

bool origin_allowed(std::optional<std::string_view> origin, int port,
                    std::span<const std::string> extra_origins) {
    if (!origin) return true;
    for (const char* host : {"127.0.0.1", "localhost", "[::1]"}) {
        if (equal_ignoring_case(*origin, fmt::format("http://{}:{}", host, port))) return true;
    }
    return std::ranges::find(extra_origins, *origin) != extra_origins.end();
}

bool bearer_matches(std::optional<std::string_view> authorization, std::string_view token) {
    constexpr std::string_view scheme = "bearer ";
    if (!authorization || authorization->size() < scheme.size()) return false;
    if (!equal_ignoring_case(authorization->substr(0, scheme.size()), scheme)) return false;
    return equal_in_constant_time(authorization->substr(scheme.size()), token);
}

bool query_token_matches(std::string_view query, std::string_view token) {
    constexpr std::string_view name = "token=";
    bool found = false;
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        if (pair.starts_with(name))
            found |= equal_in_constant_time(pair.substr(name.size()), token);
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return found;
}

}  // namespace net
