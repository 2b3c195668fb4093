#include "net/http_message.h"

namespace net {

std::optional<std::string_view> Request::header(std::string_view name) const {
    for (const Header& header : headers) {
        if (header.name == name) return header.value;
    }
    return std::nullopt;
}

Response text_response(int status, std::string_view text) {
    Response response;
    response.status = status;
    response.body = std::string(text) + "\n";
    return response;
}

}  // namespace net
