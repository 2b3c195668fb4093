#include "net/request_headers.h"

#include <libwebsockets.h>

#include <map>
#include <vector>

namespace net {

namespace {

// libwebsockets parses the headers it knows into numbered tokens and keeps the others by
// name; its token names end with ':'.
using TokenTable = std::map<std::string, lws_token_indexes, std::less<>>;

const TokenTable& known_tokens() {
    static const TokenTable tokens = [] {
        TokenTable table;
        for (int index = 0; index < WSI_TOKEN_COUNT; ++index) {
            auto token = static_cast<lws_token_indexes>(index);
            const char* name = reinterpret_cast<const char*>(lws_token_to_string(token));
            std::string_view text = name != nullptr ? name : "";
            if (text.ends_with(':')) table.emplace(text.substr(0, text.size() - 1), token);
        }
        return table;
    }();
    return tokens;
}

std::optional<std::string> token_value(lws* wsi, lws_token_indexes token) {
    int length = lws_hdr_total_length(wsi, token);
    if (length <= 0) return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    int copied = lws_hdr_copy(wsi, buffer.data(), static_cast<int>(buffer.size()), token);
    if (copied < 0) return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(copied));
}

}  // namespace

std::optional<std::string> request_header(lws* wsi, std::string_view name) {
    auto known = known_tokens().find(name);
    if (known != known_tokens().end()) return token_value(wsi, known->second);
    std::string key = std::string(name) + ":";
    int key_length = static_cast<int>(key.size());
    int length = lws_hdr_custom_length(wsi, key.c_str(), key_length);
    if (length < 0) return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    int copied = lws_hdr_custom_copy(wsi, buffer.data(), static_cast<int>(buffer.size()),
                                     key.c_str(), key_length);
    if (copied < 0) return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(copied));
}

std::string request_path(lws* wsi) {
    return token_value(wsi, WSI_TOKEN_GET_URI).value_or("");
}

std::string request_query(lws* wsi) {
    return token_value(wsi, WSI_TOKEN_HTTP_URI_ARGS).value_or("");
}

}  // namespace net
