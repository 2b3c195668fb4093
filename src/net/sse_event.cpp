#include "net/sse_event.h"

namespace net {

std::string sse_event(std::string_view data, std::string_view event, std::string_view id) {
    std::string text;
    if (!id.empty()) text.append("id: ").append(id).append("\n");
    if (!event.empty()) text.append("event: ").append(event).append("\n");
    std::size_t start = 0;
    while (true) {
        std::size_t end = data.find('\n', start);
        std::string_view line =
            data.substr(start, end == std::string_view::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        text.append("data: ").append(line).append("\n");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    text.append("\n");
    return text;
}

}  // namespace net
