// Answers of one MCP session going back to the POSTs that asked for them, over a real
// loopback server and curl.
#include "mcp/exchange_sink.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "common/json.h"
#include "mcp/json_rpc.h"
#include "net/server.h"
#include "support/curl.h"

namespace {

using common::Json;
using test_support::curl;
using test_support::CurlAnswer;

class ExchangeSinkTest : public ::testing::Test {
  protected:
    // Serves POST /mcp: each request registers the ids of the body's requests (and their
    // progress tokens) with the sink, as the HTTP transport does, and waits.
    void SetUp() override {
        auto handler = [this](net::Request request, std::shared_ptr<net::Exchange> exchange) {
            Json body = *common::parse_json(request.body);
            mcp::ExpectedAnswer expected;
            expected.headers = {{"mcp-session-id", "abc"}};
            expected.error_statuses = request.header("x-modern").has_value();
            for (const Json& message : body.is_array() ? body : Json::array({body})) {
                const Json& id = message["id"];
                expected.id_keys.push_back(mcp::rpc::request_id(id, common::to_json(id)).key());
                if (message["params"].contains("_meta")) {
                    expected.progress_tokens.push_back(
                        common::to_json(message["params"]["_meta"]["progressToken"]));
                }
            }
            sink_.expect(std::move(expected), std::move(exchange));
            registered_.set_value();
        };
        net::ServerOptions options;
        options.kept_headers = {"x-modern"};
        auto started = net::Server::start(options, {{"POST", "/mcp", handler}}, {});
        ASSERT_TRUE(started) << started.error().render();
        server_ = std::move(*started);
    }

    // POSTs `body` in the background and waits until the sink knows it.
    std::future<CurlAnswer> post(const Json& body, std::vector<std::string> extra = {}) {
        registered_ = {};
        std::vector<std::string> arguments = {"--data-binary", common::to_json(body)};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto answer = std::async(std::launch::async, [this, arguments] {
            return curl(server_->url() + "/mcp", arguments);
        });
        registered_.get_future().wait();
        return answer;
    }

    mcp::ExchangeSink sink_;
    std::unique_ptr<net::Server> server_;
    std::promise<void> registered_;
};

Json request(int id, Json params = Json::object()) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"}, {"params", params}};
}

TEST_F(ExchangeSinkTest, AnswersEachPostWithItsOwnResponse) {
    auto first = post(request(1));
    auto second = post(request(2));
    // An answer for no waiting request goes nowhere.
    EXPECT_TRUE(sink_.write_line(R"({"jsonrpc":"2.0","id":99,"result":{}})"));
    EXPECT_TRUE(sink_.write_line(R"({"jsonrpc":"2.0","id":2,"result":{"n":2}})"));
    EXPECT_TRUE(sink_.write_line(R"({"jsonrpc":"2.0","id":1,"result":{"n":1}})"));
    CurlAnswer one = first.get();
    CurlAnswer two = second.get();
    EXPECT_EQ(one.body, R"({"jsonrpc":"2.0","id":1,"result":{"n":1}})");
    EXPECT_EQ(two.body, R"({"jsonrpc":"2.0","id":2,"result":{"n":2}})");
    EXPECT_NE(one.head.find("content-type: application/json"), std::string::npos);
    EXPECT_NE(one.head.find("mcp-session-id: abc"), std::string::npos);
}

TEST_F(ExchangeSinkTest, StreamsProgressBeforeTheAnswer) {
    auto answer = post(request(3, {{"_meta", {{"progressToken", "t3"}}}}));
    sink_.write_line(
        R"({"jsonrpc":"2.0","method":"notifications/progress","params":{"progressToken":"t3","progress":1}})");
    sink_.write_line(R"({"jsonrpc":"2.0","id":3,"result":{}})");
    CurlAnswer streamed = answer.get();
    EXPECT_NE(streamed.head.find("content-type: text/event-stream"), std::string::npos);
    EXPECT_NE(streamed.head.find("mcp-session-id: abc"), std::string::npos);
    EXPECT_EQ(
        streamed.body,
        "event: message\ndata: "
        R"({"jsonrpc":"2.0","method":"notifications/progress","params":{"progressToken":"t3","progress":1}})"
        "\n\nevent: message\ndata: "
        R"({"jsonrpc":"2.0","id":3,"result":{}})"
        "\n\n");
}

TEST_F(ExchangeSinkTest, AnswersABatchInOneBody) {
    auto answer = post(Json::array({request(4), request(5)}));
    const std::string batch =
        R"([{"jsonrpc":"2.0","id":4,"result":{}},{"jsonrpc":"2.0","id":5,"result":{}}])";
    sink_.write_line(batch);
    EXPECT_EQ(answer.get().body, batch);
}

TEST_F(ExchangeSinkTest, GivesModernErrorsTheirHttpStatus) {
    struct Case {
        int code;
        bool modern;
        int status;
    };
    const Case cases[] = {
        {-32022, true, 400}, {-32602, true, 400}, {-32020, true, 400},
        {-32601, true, 404}, {-32603, true, 200}, {-32601, false, 200},
    };
    int id = 10;
    for (const Case& c : cases) {
        auto answer = post(request(id), c.modern ? std::vector<std::string>{"-H", "X-Modern: 1"}
                                                 : std::vector<std::string>{});
        sink_.write_line(common::to_json(
            Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", c.code}, {"message", "m"}}}}));
        EXPECT_EQ(answer.get().status, c.status) << c.code << (c.modern ? " modern" : " legacy");
        ++id;
    }
}

}  // namespace
