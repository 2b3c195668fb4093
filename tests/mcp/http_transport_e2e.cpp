// nivra-mcp --http as a host reaches it: the real program on a loopback port, spoken to with
// curl, with the stand-in helper (tests/mcp/fake-helper) behind it, whose log shows what
// reached the helper.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/child_process.h"
#include "common/json.h"
#include "support/curl.h"
#include "support/temp_dir.h"

namespace {

using common::Json;
using test_support::curl;
using test_support::CurlAnswer;
using namespace std::chrono_literals;

const std::string kMcp = std::string(NIVRA_BIN_DIR) + "/nivra-mcp";
const std::string kFakeHelper = std::string(NIVRA_SOURCE_DIR) + "/tests/mcp/fake-helper";

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Json parse(const std::string& text) {
    auto parsed = common::parse_json(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : Json();
}

const Json kInitialize = {{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "initialize"},
                          {"params",
                           {{"protocolVersion", "2025-11-25"},
                            {"capabilities", Json::object()},
                            {"clientInfo", {{"name", "http-e2e"}, {"version", "1"}}}}}};

// One nivra-mcp --http with a private configuration home, shared by the starts of one test.
class HttpMcp : public ::testing::Test {
  protected:
    std::filesystem::path home() const { return scratch_.path() / "home"; }
    std::filesystem::path log_path() const { return scratch_.path() / "helper.log"; }

    // Starts the server with `options`; its standard error is `errors()`. False when it
    // did not say where it serves within 10 s.
    bool start(std::vector<std::string> options = {}, std::string helper_delay = "1") {
        stop();
        std::vector<std::string> arguments = {"--http", "0", "--helper", kFakeHelper};
        arguments.insert(arguments.end(), options.begin(), options.end());
        auto started = common::ChildProcess::start(
            common::ChildSetup{.path = kMcp,
                               .arguments = arguments,
                               .environment = {{"KOV_HOME", home().string()},
                                               {"TMPDIR", scratch_.path().string()},
                                               {"KOV_SIM_SOCKET", std::nullopt},
                                               {"FAKE_HELPER_LOG", log_path().string()},
                                               {"FAKE_HELPER_SLOW", helper_delay}},
                               .input = common::ChildStream::null(),
                               .output = common::ChildStream::null(),
                               .error = common::ChildStream::file(errors_path().string())});
        EXPECT_TRUE(started) << started.error().render();
        if (!started) return false;
        server_.emplace(std::move(*started));
        for (int i = 0; i < 1000; ++i) {
            std::string text = errors();
            if (auto at = text.find("serving MCP at "); at != std::string::npos) {
                url_ = text.substr(at + 15, text.find('\n', at) - at - 15);
                token_ = read_file(home() / "mcp-token");
                if (!token_.empty()) token_.pop_back();
                return true;
            }
            if (server_->try_wait()) return false;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    void stop() {
        if (server_) server_->terminate(5s);
        server_.reset();
    }
    void TearDown() override { stop(); }

    std::filesystem::path errors_path() const { return scratch_.path() / "server.err"; }
    std::string errors() const { return read_file(errors_path()); }

    // A POST of `body` with the token, a JSON content type and `headers`.
    CurlAnswer post(const Json& body, std::vector<std::string> headers = {}) {
        std::vector<std::string> arguments = {"-H",
                                              "Authorization: Bearer " + token_,
                                              "-H",
                                              "Content-Type: application/json",
                                              "-H",
                                              "Accept: application/json, text/event-stream",
                                              "--data-binary",
                                              common::to_json(body)};
        for (std::string& header : headers) {
            arguments.push_back("-H");
            arguments.push_back(std::move(header));
        }
        return curl(url_, arguments);
    }

    // A new legacy-era session: its id.
    std::string initialize() {
        CurlAnswer answer = post(kInitialize);
        EXPECT_EQ(answer.status, 200) << answer.head << answer.body;
        EXPECT_EQ(parse(answer.body)["result"]["protocolVersion"], "2025-11-25") << answer.body;
        std::size_t at = answer.head.find("mcp-session-id: ");
        EXPECT_NE(at, std::string::npos) << answer.head;
        if (at == std::string::npos) return "";
        std::string id = answer.head.substr(at + 16, answer.head.find('\r', at) - at - 16);
        EXPECT_EQ(post({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}},
                       {"Mcp-Session-Id: " + id})
                      .status,
                  202);
        return id;
    }

    // The helper sessions of the requests the stand-in helper received.
    std::vector<std::string> helper_sessions() const {
        std::vector<std::string> sessions;
        std::ifstream log(log_path());
        for (std::string line; std::getline(log, line);) {
            if (line.starts_with("pid ")) continue;
            Json request = parse(line);
            sessions.push_back(request.value("session", ""));
        }
        return sessions;
    }

    test_support::TempDir scratch_{"nivra-mcp-http"};
    std::optional<common::ChildProcess> server_;
    std::string url_;
    std::string token_;
};

Json call(int id, const std::string& tool) {
    return {{"jsonrpc", "2.0"},
            {"id", id},
            {"method", "tools/call"},
            {"params", {{"name", tool}, {"arguments", Json::object()}}}};
}

TEST_F(HttpMcp, ServesOnlyTheLoopbackInterface) {
    for (const char* host : {"0.0.0.0", "192.168.1.2", "example.com"}) {
        auto run = common::run_child(kMcp, {"--http", "0", "--host", host});
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exit_code, 2) << host;
        EXPECT_NE(run->standard_error.find("not a loopback address"), std::string::npos)
            << run->standard_error;
    }
    ASSERT_TRUE(start({"--host", "::1"})) << errors();
    EXPECT_TRUE(url_.starts_with("http://[::1]:")) << url_;
}

TEST_F(HttpMcp, KeepsItsTokenPrivateAndPrintsItOnlyWhenMade) {
    ASSERT_TRUE(start()) << errors();
    EXPECT_EQ(token_.size(), 64u);
    EXPECT_NE(errors().find(token_), std::string::npos) << errors();
    struct stat file {};
    ASSERT_EQ(::stat((home() / "mcp-token").c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600);
    const std::string first = token_;

    ASSERT_TRUE(start()) << errors();
    EXPECT_EQ(token_, first);
    EXPECT_EQ(errors().find(first), std::string::npos) << "printed again: " << errors();

    ASSERT_TRUE(start({"--new-token"})) << errors();
    EXPECT_NE(token_, first);
    EXPECT_NE(errors().find(token_), std::string::npos);
    // The old token no longer opens a session, the new one does.
    EXPECT_EQ(curl(url_, {"-H", "Authorization: Bearer " + first, "--data-binary",
                          common::to_json(kInitialize)})
                  .status,
              401);
    EXPECT_EQ(post(kInitialize).status, 200);
}

TEST_F(HttpMcp, RefusesWrongTokensForeignPagesAndOversizedRequests) {
    ASSERT_TRUE(start()) << errors();
    const std::string body = common::to_json(kInitialize);
    EXPECT_EQ(curl(url_, {"--data-binary", body}).status, 401);
    EXPECT_EQ(curl(url_, {"-H", "Authorization: Bearer nope", "--data-binary", body}).status, 401);
    EXPECT_EQ(post(kInitialize, {"Origin: http://evil.example"}).status, 403);
    EXPECT_EQ(post(kInitialize, {"Origin: " + url_.substr(0, url_.rfind('/'))}).status, 200);
    // 8 MB at most: one byte more is refused before it is read.
    std::string large = std::string(8 * 1024 * 1024 + 1, ' ');
    std::filesystem::path file = scratch_.path() / "large.json";
    std::ofstream(file) << large;
    EXPECT_EQ(
        curl(url_, {"-H", "Authorization: Bearer " + token_, "--data-binary", "@" + file.string()})
            .status,
        413);
}

TEST_F(HttpMcp, GivesEachLegacySessionItsOwnHelperSession) {
    ASSERT_TRUE(start()) << errors();
    const std::string first = initialize();
    const std::string second = initialize();
    ASSERT_NE(first, second);

    CurlAnswer tools = post({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "tools/list"}},
                            {"Mcp-Session-Id: " + first});
    EXPECT_EQ(tools.status, 200);
    EXPECT_NE(tools.head.find("content-type: application/json"), std::string::npos);
    EXPECT_EQ(parse(tools.body)["result"]["tools"].size(), 13u) << tools.body;

    for (const std::string& session : {first, second}) {
        CurlAnswer answer = post(call(3, "computer_list_apps"), {"Mcp-Session-Id: " + session});
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(parse(answer.body)["id"], 3) << answer.body;
    }
    std::vector<std::string> sessions = helper_sessions();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_NE(sessions[0], sessions[1]);
    EXPECT_FALSE(sessions[0].empty());

    // Without a session, or with one that has ended: refused.
    EXPECT_EQ(post(call(4, "computer_list_apps")).status, 400);
    CurlAnswer ended = curl(url_, {"-X", "DELETE", "-H", "Authorization: Bearer " + token_, "-H",
                                   "Mcp-Session-Id: " + first});
    EXPECT_EQ(ended.status, 200);
    EXPECT_EQ(post(call(5, "computer_list_apps"), {"Mcp-Session-Id: " + first}).status, 404);
    EXPECT_EQ(post(call(6, "computer_list_apps"), {"Mcp-Session-Id: " + second}).status, 200);
    EXPECT_EQ(curl(url_, {"-X", "DELETE", "-H", "Authorization: Bearer " + token_, "-H",
                          "Mcp-Session-Id: " + first})
                  .status,
              404);
    // Nothing is sent unasked.
    EXPECT_EQ(curl(url_, {"-H", "Authorization: Bearer " + token_}).status, 405);
}

TEST_F(HttpMcp, RefusesAnUnsupportedProtocolVersionHeader) {
    ASSERT_TRUE(start()) << errors();
    const std::string session = initialize();
    Json list = {{"jsonrpc", "2.0"}, {"id", 2}, {"method", "tools/list"}};
    EXPECT_EQ(post(list, {"Mcp-Session-Id: " + session, "MCP-Protocol-Version: 1999-01-01"}).status,
              400);
    EXPECT_EQ(post(list, {"Mcp-Session-Id: " + session, "MCP-Protocol-Version: 2025-11-25"}).status,
              200);
}

TEST_F(HttpMcp, RefusesModernRequestsWhoseHeadersDisagreeWithTheirBody) {
    ASSERT_TRUE(start()) << errors();
    Json meta = {{"io.modelcontextprotocol/protocolVersion", "2026-07-28"},
                 {"io.modelcontextprotocol/clientCapabilities", Json::object()}};
    Json request = call(7, "computer_list_apps");
    request["params"]["_meta"] = meta;
    struct Case {
        std::vector<std::string> headers;
        bool mismatch;
    };
    const Case cases[] = {
        {{"Mcp-Method: tools/call", "Mcp-Name: computer_list_apps"}, true},  // no version
        {{"MCP-Protocol-Version: 2025-11-25", "Mcp-Method: tools/call",
          "Mcp-Name: computer_list_apps"},
         true},
        {{"MCP-Protocol-Version: 2026-07-28", "Mcp-Name: computer_list_apps"}, true},
        {{"MCP-Protocol-Version: 2026-07-28", "Mcp-Method: tools/list",
          "Mcp-Name: computer_list_apps"},
         true},
        {{"MCP-Protocol-Version: 2026-07-28", "Mcp-Method: tools/call"}, true},
        {{"MCP-Protocol-Version: 2026-07-28", "Mcp-Method: tools/call", "Mcp-Name: computer_click"},
         true},
        {{"MCP-Protocol-Version: 2026-07-28", "Mcp-Method: tools/call",
          "Mcp-Name: computer_list_apps"},
         false},
        {{"MCP-Protocol-Version: 2026-07-28", "Mcp-Method: tools/call",
          "Mcp-Name: =?base64?Y29tcHV0ZXJfbGlzdF9hcHBz?="},
         false},
    };
    for (const Case& c : cases) {
        CurlAnswer answer = post(request, c.headers);
        Json body = parse(answer.body);
        bool mismatch = answer.status == 400 && body["error"]["code"] == -32020;
        EXPECT_EQ(mismatch, c.mismatch) << testing::PrintToString(c.headers) << "\n"
                                        << answer.head << answer.body;
        // A modern request names no session and gets none.
        EXPECT_EQ(answer.head.find("mcp-session-id"), std::string::npos);
    }
}

Json modern_meta(std::string version = "2026-07-28") {
    return {{"io.modelcontextprotocol/protocolVersion", std::move(version)},
            {"io.modelcontextprotocol/clientCapabilities", Json::object()}};
}

std::vector<std::string> modern_headers(const std::string& method, std::string name = "",
                                        std::string version = "2026-07-28") {
    std::vector<std::string> headers = {"MCP-Protocol-Version: " + version,
                                        "Mcp-Method: " + method};
    if (!name.empty()) headers.push_back("Mcp-Name: " + name);
    return headers;
}

TEST_F(HttpMcp, ServesTheStatelessRevisionWithoutSessions) {
    ASSERT_TRUE(start()) << errors();
    Json discover = {{"jsonrpc", "2.0"},
                     {"id", 1},
                     {"method", "server/discover"},
                     {"params", {{"_meta", modern_meta()}}}};
    CurlAnswer found = post(discover, modern_headers("server/discover"));
    EXPECT_EQ(found.status, 200) << found.body;
    EXPECT_EQ(parse(found.body)["result"]["resultType"], "complete") << found.body;
    EXPECT_EQ(found.head.find("mcp-session-id"), std::string::npos);

    Json call_now = call(2, "computer_list_apps");
    call_now["params"]["_meta"] = modern_meta();
    call_now["params"]["_meta"]["nivra/session"] = "named-by-host";
    CurlAnswer called = post(call_now, modern_headers("tools/call", "computer_list_apps"));
    EXPECT_EQ(called.status, 200) << called.body;
    EXPECT_EQ(helper_sessions(), std::vector<std::string>{"named-by-host"});

    // Errors the revision gives an HTTP status of their own.
    Json unsupported = discover;
    unsupported["params"]["_meta"] = modern_meta("2099-01-01");
    CurlAnswer refused = post(unsupported, modern_headers("server/discover", "", "2099-01-01"));
    EXPECT_EQ(refused.status, 400) << refused.body;
    EXPECT_EQ(parse(refused.body)["error"]["code"], -32022) << refused.body;
    Json unknown = {{"jsonrpc", "2.0"},
                    {"id", 3},
                    {"method", "no/such"},
                    {"params", {{"_meta", modern_meta()}}}};
    EXPECT_EQ(post(unknown, modern_headers("no/such")).status, 404);
}

TEST_F(HttpMcp, StreamsProgressOfALongCallThenItsAnswer) {
    ASSERT_TRUE(start({}, "3")) << errors();
    const std::string session = initialize();
    Json slow = call(9, "computer_scroll");
    slow["params"]["_meta"] = {{"progressToken", "p9"}};
    CurlAnswer answer = post(slow, {"Mcp-Session-Id: " + session});
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.head.find("content-type: text/event-stream"), std::string::npos)
        << answer.head;
    std::vector<Json> events;
    for (std::size_t at = 0; (at = answer.body.find("data: ", at)) != std::string::npos;) {
        std::size_t end = answer.body.find('\n', at);
        events.push_back(parse(answer.body.substr(at + 6, end - at - 6)));
        at = end;
    }
    ASSERT_GE(events.size(), 2u) << answer.body;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i]["method"], "notifications/progress") << events[i];
        EXPECT_EQ(events[i]["params"]["progressToken"], "p9");
    }
    EXPECT_EQ(events.back()["id"], 9) << events.back();
    EXPECT_TRUE(events.back().contains("result")) << events.back();
}

TEST_F(HttpMcp, TakesAClosedStatelessStreamForACancellation) {
    ASSERT_TRUE(start({}, "2")) << errors();
    auto stateless_call = [](int id, const std::string& tool) {
        Json request = call(id, tool);
        request["params"]["_meta"] = modern_meta();
        return request;
    };
    // The first call keeps the helper busy for 2 s; the second waits behind it, and its
    // client gives up after half a second.
    auto first = std::async(std::launch::async, [&] {
        return post(stateless_call(1, "computer_scroll"),
                    modern_headers("tools/call", "computer_scroll"));
    });
    for (int i = 0; i < 500 && helper_sessions().empty(); ++i) std::this_thread::sleep_for(10ms);
    std::vector<std::string> arguments = {"-H",
                                          "Authorization: Bearer " + token_,
                                          "--max-time",
                                          "0.5",
                                          "--data-binary",
                                          common::to_json(stateless_call(2, "computer_list_apps"))};
    for (const std::string& header : modern_headers("tools/call", "computer_list_apps")) {
        arguments.insert(arguments.end(), {"-H", header});
    }
    arguments.push_back(url_);
    auto gave_up = common::run_child("/usr/bin/curl", arguments);
    ASSERT_TRUE(gave_up);
    EXPECT_EQ(gave_up->exit_code, 28) << "curl's timeout";
    EXPECT_EQ(first.get().status, 200);
    std::this_thread::sleep_for(300ms);
    // The cancelled call never reached the helper.
    EXPECT_EQ(helper_sessions().size(), 1u) << read_file(log_path());
}

}  // namespace
