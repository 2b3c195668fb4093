// The requests the loopback server hands its handlers and the plain responses they give.
//
// Header names are lower case. A request carries the body whole (never more than the
// server's cap) and only the headers the server was asked to keep (ServerOptions).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct Header {
    std::string name;  // lower case
    std::string value;
};

struct Request {
    std::string method;  // "GET", "POST", "DELETE", ...
    std::string path;    // without the query
    std::string query;   // what follows "?", percent-decoded; empty when there is none
    std::vector<Header> headers;
    std::string body;

    // The value of the kept header `name` (lower case), if the client sent it.
    std::optional<std::string_view> header(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string content_type = "text/plain; charset=utf-8";
    std::vector<Header> headers;
    std::string body;
};

// A short plain-text response: `status` with `text` and a newline as its body.
Response text_response(int status, std::string_view text);

}  // namespace net
