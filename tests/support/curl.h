// One HTTP request through curl (Debian's), for tests of the loopback servers: the status,
// the head (lower-cased, so a test finds a header whatever case it was sent in) and the body.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct CurlAnswer {
    int status = 0;    // 0 when curl got no answer
    std::string head;  // the status line and headers, lower-cased
    std::string body;
};

// `arguments` go before the URL (curl's own: "-H", "Name: value", "--data-binary", ...).
CurlAnswer curl(const std::string& url, const std::vector<std::string>& arguments = {});

}  // namespace test_support
