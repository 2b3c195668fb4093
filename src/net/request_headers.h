// Reading a request's headers out of libwebsockets while it still holds them (they are gone
// once the request's handling has begun).
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct lws;

namespace net {

// The value of header `name` (lower case) of the request on `wsi`, if it was sent.
std::optional<std::string> request_header(lws* wsi, std::string_view name);

// The path of a GET request (an upgrade's).
std::string request_path(lws* wsi);

// The request's query (what follows "?"), empty when there is none.
std::string request_query(lws* wsi);

}  // namespace net
