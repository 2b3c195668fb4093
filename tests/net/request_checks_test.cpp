#include "net/request_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/loopback_address.h"
#include "net/sse_event.h"

namespace {

TEST(QueryTokenCheck, OnlyTheExactTokenParameterPasses) {
    struct Case {
        const char* query;
        bool passes;
    };
    const Case cases[] = {
        {"token=s3cret", true},
        {"kind=log&token=s3cret", true},
        {"token=s3cret&kind=log", true},
        {"", false},
        {"token=", false},
        {"token=s3cre", false},
        {"token=s3cretX", false},
        {"xtoken=s3cret", false},
        {"Token=s3cret", false},
        {"token=other&kind=s3cret", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::query_token_matches(c.query, "s3cret"), c.passes) << c.query;
}

TEST(OriginCheck, AllowsNonBrowsersAndTheServersOwnPagesOnly) {
    const std::vector<std::string> extra = {"http://localhost:6274"};
    struct Case {
        std::optional<std::string> origin;
        bool allowed;
    };
    const Case cases[] = {
        {std::nullopt, true},
        {"http://127.0.0.1:8123", true},
        {"http://LOCALHOST:8123", true},
        {"http://[::1]:8123", true},
        {"http://localhost:6274", true},   // configured
        {"http://127.0.0.1:9999", false},  // another local server's page
        {"http://127.0.0.1", false},
        {"http://127.0.0.1:8123.evil.example", false},
        {"http://evil.example:8123", false},
        {"https://127.0.0.1:8123", false},
        {"null", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::optional<std::string_view> origin;
        if (c.origin) origin = *c.origin;
        EXPECT_EQ(net::origin_allowed(origin, 8123, extra), c.allowed)
            << c.origin.value_or("(none)");
    }
}

TEST(BearerCheck, AcceptsExactlyTheToken) {
    struct Case {
        std::optional<std::string> header;
        bool matches;
    };
    const Case cases[] = {
        {"Bearer s3cret", true},   {"bearer s3cret", true},
        {std::nullopt, false},     {"", false},
        {"Bearer ", false},        {"Bearer s3cre", false},
        {"Bearer s3cret2", false}, {"Bearer S3CRET", false},
        {"Basic s3cret", false},   {"s3cret", false},
    };
    for (const Case& c : cases) {
        std::optional<std::string_view> header;
        if (c.header) header = *c.header;
        EXPECT_EQ(net::bearer_matches(header, "s3cret"), c.matches) << c.header.value_or("(none)");
    }
}

TEST(LoopbackAddress, AcceptsLoopbackAndRefusesEveryOtherHost) {
    struct Case {
        std::string host;
        std::optional<std::string> ip;  // none: refused
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.1.2.3", "127.1.2.3"},
        {"localhost", "127.0.0.1"},
        {"::1", "::1"},
        {"[::1]", "::1"},
        {"0.0.0.0", std::nullopt},
        {"::", std::nullopt},
        {"192.168.1.2", std::nullopt},
        {"example.com", std::nullopt},
        {"128.0.0.1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto address = net::loopback_address(c.host);
        if (c.ip) {
            ASSERT_TRUE(address) << c.host << ": " << address.error().render();
            EXPECT_EQ(address->ip, *c.ip);
        } else {
            ASSERT_FALSE(address) << c.host;
            EXPECT_NE(address.error().render().find("not a loopback address"), std::string::npos);
        }
    }
    EXPECT_EQ(net::http_url(*net::loopback_address("::1"), 80), "http://[::1]:80");
}

TEST(SseEvent, CarriesEveryLineOfTheData) {
    EXPECT_EQ(net::sse_event("{\"a\":1}"), "data: {\"a\":1}\n\n");
    EXPECT_EQ(net::sse_event("one\ntwo\r\nthree", "message", "7"),
              "id: 7\nevent: message\ndata: one\ndata: two\ndata: three\n\n");
}

}  // namespace
