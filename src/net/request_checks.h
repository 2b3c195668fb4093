// The checks a request to the loopback server passes before any handler sees it: its
// `Origin` (a page on another site must not reach a loopback server through DNS rebinding)
// and its bearer token.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace net {

// True when a request with `origin` (absent: not sent) may be served by a server on `port`.
// A client that sends no Origin is not a browser page and is allowed; a page is allowed only
// when it was served from the loopback interface on the same port (http://127.0.0.1:PORT,
// http://localhost:PORT, http://[::1]:PORT) or its origin is one of `extra_origins`, compared
// exactly. Everything else, "null" included, is foreign.
bool origin_allowed(std::optional<std::string_view> origin, int port,
                    std::span<const std::string> extra_origins);

// True when `authorization` (the header's value, absent: not sent) is "Bearer TOKEN" with
// exactly `token`. The scheme's case does not matter; the comparison takes the same time
// wherever the first difference is.
bool bearer_matches(std::optional<std::string_view> authorization, std::string_view token);

// True when `query` (a request's query, percent-decoded) has the parameter "token=TOKEN" with
// exactly `token`, the way a page opened from a printed URL carries it (a browser sends no
// Authorization header for a page or a WebSocket it opens). Compared in the same time
// wherever the first difference is.
bool query_token_matches(std::string_view query, std::string_view token);

}  // namespace net
