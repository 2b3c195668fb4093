// Server-Sent Events as they go on the wire.
#pragma once

#include <string>
#include <string_view>

namespace net {

// One event: an optional "id:" and "event:" line, then `data` as "data:" lines (one per line
// of `data`, so a multi-line payload arrives whole), then the blank line that ends it.
std::string sse_event(std::string_view data, std::string_view event = {}, std::string_view id = {});

}  // namespace net
