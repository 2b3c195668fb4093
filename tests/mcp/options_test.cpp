#include "mcp/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(McpOptions, ReadsTheHttpArguments) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<int> port;  // none: standard input and output
        std::string error;        // part of the message, when refused
    };
    const Case cases[] = {
        {{}, std::nullopt, ""},
        {{"--http"}, 0, ""},
        {{"--http", "8123"}, 8123, ""},
        {{"--http", "--new-token"}, 0, ""},
        {{"--http", "8123", "--host", "::1"}, 8123, ""},
        {{"--http", "99999"}, std::nullopt, "needs a port"},
        {{"--http", "80a"}, std::nullopt, "needs a port"},
        {{"--new-token"}, std::nullopt, "go with `--http`"},
        {{"--host", "127.0.0.1"}, std::nullopt, "go with `--http`"},
        {{"--http", "--host"}, std::nullopt, "needs a value"},
    };
    for (const Case& c : cases) {
        auto options = mcp::parse_options(c.arguments, "/opt/nivra/bin/nivra-mcp");
        std::string shown = testing::PrintToString(c.arguments);
        if (!c.error.empty()) {
            ASSERT_FALSE(options) << shown;
            EXPECT_NE(options.error().render().find(c.error), std::string::npos)
                << shown << ": " << options.error().render();
            continue;
        }
        ASSERT_TRUE(options) << shown << ": " << options.error().render();
        EXPECT_EQ(options->http_port, c.port) << shown;
    }
    auto full = mcp::parse_options({"--http", "--host", "::1", "--new-token"}, "/x/nivra-mcp");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->host, "::1");
    EXPECT_TRUE(full->new_token);
}

}  // namespace
