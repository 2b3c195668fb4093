// nivra-mcp speaks the stateless revision (2026-07-28) beside the revisions of the initialize
// handshake: the first message that only one of them has decides which one a connection
// speaks, and in the stateless one every request stands on its own `_meta`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json.h"
#include "mcp/mcp_session.h"

namespace {

using common::Json;
using namespace mcp_test;

Json ask_stateless(Session& session, Json id, const std::string& method,
                   Json params = Json::object()) {
    return session.ask(
        request(std::move(id), method, with_meta(std::move(params), stateless_meta())));
}

TEST(McpStatelessEra, DiscoverListAndCallEachCarryTheirResultType) {
    Session session(true);
    Json discovered = ask_stateless(session, 1, "server/discover")["result"];
    EXPECT_EQ(discovered["resultType"], "complete");
    EXPECT_EQ(discovered["supportedVersions"], parse(R"(["2026-07-28"])"));
    EXPECT_EQ(discovered["capabilities"]["tools"], parse(R"({"listChanged":false})"));
    EXPECT_EQ(discovered["_meta"]["io.modelcontextprotocol/serverInfo"]["name"], "nivra-mcp");
    EXPECT_TRUE(discovered["ttlMs"].is_number_unsigned()) << discovered;
    EXPECT_TRUE(discovered["cacheScope"].is_string()) << discovered;
    EXPECT_TRUE(discovered["instructions"].is_string());

    Json listed = ask_stateless(session, 2, "tools/list")["result"];
    EXPECT_EQ(listed["resultType"], "complete");
    EXPECT_EQ(listed["tools"].size(), 13u);
    EXPECT_TRUE(listed["ttlMs"].is_number_unsigned()) << listed;
    EXPECT_TRUE(listed["cacheScope"].is_string()) << listed;

    Json called = ask_stateless(session, 3, "tools/call", call_params("computer_list_apps"));
    EXPECT_EQ(called["result"]["resultType"], "complete") << called;
    EXPECT_EQ(parse(first_text(called["result"]))["done"], "fake");
    // A failing call is a result too.
    Json failed = ask_stateless(session, 4, "tools/call", call_params("computer_drag"));
    EXPECT_EQ(failed["result"]["isError"], true) << failed;
    EXPECT_EQ(failed["result"]["resultType"], "complete") << failed;
}

// Without the handshake the server knows the client only from each request's `_meta`: one
// that lacks a required member, or asks for a revision not spoken here, is refused alone.
TEST(McpStatelessEra, EachRequestIsCheckedOnItsOwnMeta) {
    const Json capabilities = Json::object();
    struct Case {
        const char* what;
        Json meta;
        int code;
    } cases[] = {
        {"no protocolVersion",
         {{"io.modelcontextprotocol/clientCapabilities", capabilities}},
         -32602},
        {"no clientCapabilities",
         {{"io.modelcontextprotocol/protocolVersion", "2026-07-28"}},
         -32602},
        {"a version that is no string",
         {{"io.modelcontextprotocol/protocolVersion", 20260728},
          {"io.modelcontextprotocol/clientCapabilities", capabilities}},
         -32602},
        {"capabilities that are no object",
         {{"io.modelcontextprotocol/protocolVersion", "2026-07-28"},
          {"io.modelcontextprotocol/clientCapabilities", "all"}},
         -32602},
        {"an older revision", stateless_meta("2025-11-25"), -32022},
        {"an unknown revision", stateless_meta("2031-01-01"), -32022},
    };
    Session session(true);
    ASSERT_EQ(ask_stateless(session, 0, "server/discover")["result"]["resultType"], "complete");
    int id = 0;
    for (const Case& c : cases) {
        for (const char* method : {"tools/list", "tools/call", "server/discover"}) {
            Json params = std::string(method) == "tools/call" ? call_params("computer_list_apps")
                                                              : Json::object();
            Json answer = session.ask(request(++id, method, with_meta(params, c.meta)));
            EXPECT_EQ(answer["error"]["code"], c.code) << c.what << " " << method << answer;
            if (c.code == -32022) {
                EXPECT_EQ(answer["error"]["data"]["supported"], parse(R"(["2026-07-28"])"));
                EXPECT_EQ(answer["error"]["data"]["requested"],
                          c.meta["io.modelcontextprotocol/protocolVersion"]);
            }
        }
        // A request without any `_meta` is refused the same way.
        EXPECT_EQ(session.ask(request(++id, "tools/list"))["error"]["code"], -32602);
    }
    EXPECT_TRUE(session.helper_requests().empty()) << "a refused call reached the helper";
    // The connection goes on.
    EXPECT_EQ(ask_stateless(session, ++id, "tools/list")["result"]["tools"].size(), 13u);
}

// The first era-distinctive message decides: server/discover, or any request whose `_meta`
// names a protocol version, for the stateless revision; initialize for the handshake. The
// other era's own methods are then unknown, and ping belongs to the handshake's revisions.
TEST(McpStatelessEra, TheFirstDistinctiveMessageDecidesTheEra) {
    {
        Session session(true);
        // A ping before anything else decides nothing.
        EXPECT_EQ(session.ask(request(1, "ping")),
                  parse(R"({"id":1,"jsonrpc":"2.0","result":{}})"));
        Json called = ask_stateless(session, 2, "tools/call", call_params("computer_list_apps"));
        EXPECT_EQ(called["result"]["resultType"], "complete") << called;
        EXPECT_EQ(session.ask(request(3, "initialize", initialize_params()))["error"]["code"],
                  -32600);
        EXPECT_EQ(ask_stateless(session, 4, "ping")["error"]["code"], -32601);
        EXPECT_EQ(ask_stateless(session, 5, "tools/list")["result"]["resultType"], "complete");
    }
    {
        Session session(true);
        ASSERT_EQ(session.initialize()["result"]["protocolVersion"], "2025-11-25");
        EXPECT_EQ(ask_stateless(session, 1, "server/discover")["error"]["code"], -32601);
        // A legacy request that carries the stateless members anyway is served as legacy.
        Json listed = ask_stateless(session, 2, "tools/list")["result"];
        EXPECT_FALSE(listed.contains("resultType")) << listed;
        EXPECT_EQ(listed["tools"].size(), 13u);
        EXPECT_EQ(session.ask(request(3, "ping")),
                  parse(R"({"id":3,"jsonrpc":"2.0","result":{}})"));
    }
}

// The tool list is one page: a cursor can only come from a client that made it up.
TEST(McpStatelessEra, AnUnknownCursorIsRefusedInEitherEra) {
    Session legacy(true);
    legacy.initialize();
    EXPECT_EQ(legacy.ask(request(1, "tools/list", {{"cursor", "page-2"}}))["error"]["code"],
              -32602);
    EXPECT_EQ(legacy.ask(request(2, "tools/list", {{"cursor", nullptr}}))["result"]["tools"].size(),
              13u);
    Session stateless(true);
    EXPECT_EQ(ask_stateless(stateless, 1, "tools/list", {{"cursor", "x"}})["error"]["code"],
              -32602);
}

}  // namespace
