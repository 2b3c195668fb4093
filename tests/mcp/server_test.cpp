// The server's answers carry each request's id exactly as the client wrote it, whatever the
// answer (a result, an error, a tool call's result, a batch's member), and a cancellation
// finds its request by that id; on the stand-in helper (tests/mcp/fake-helper).
#include "mcp/server.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"

namespace {

using namespace std::chrono_literals;

class Lines final : public mcp::MessageSink {
  public:
    bool write_line(std::string_view line) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
        changed_.notify_all();
        return true;
    }
    // The next line written, within `timeout`.
    std::optional<std::string> next(std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [&] { return read_ < lines_.size(); }))
            return std::nullopt;
        return lines_[read_++];
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::size_t read_ = 0;
};

class ServerIds : public ::testing::Test {
  protected:
    ServerIds() { ::signal(SIGPIPE, SIG_IGN); }  // as nivra-mcp does

    // Sends `line` and expects `answer` back, byte for byte.
    void expect(const std::string& line, const std::string& answer) {
        server_.handle_line(line);
        EXPECT_EQ(lines_.next().value_or("(no answer)"), answer) << line;
    }
    void initialize() {
        server_.handle_line(
            R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})");
        ASSERT_TRUE(lines_.next().has_value());
    }

    Lines lines_;
    mcp::HelperLink helper_{mcp::HelperCommand{NIVRA_SOURCE_DIR "/tests/mcp/fake-helper", {}}};
    mcp::Server server_{mcp::ServerOptions{.session = "ids", .operator_name = std::nullopt},
                        helper_, lines_};
};

// Ids the reader cannot keep as they were written: integers beyond 64 bits, exponents,
// trailing zeros, escapes, a negative zero; and plain ones.
const char* const kIds[] = {
    "12345678901234567890123",
    "-12345678901234567890123",
    "18446744073709551616",
    "1e2",
    "1.50",
    R"("a\u00e9\n\"\/b")",
    "0",
    "-0",
    "7",
    R"("x")",
};

std::string result_with(const std::string& id, const std::string& result) {
    return R"({"id":)" + id + R"(,"jsonrpc":"2.0","result":)" + result + "}";
}

std::string error_with(const std::string& id, int code, const std::string& message) {
    return R"({"error":{"code":)" + std::to_string(code) + R"(,"message":")" + message +
           R"("},"id":)" + id + R"(,"jsonrpc":"2.0"})";
}

TEST_F(ServerIds, EveryAnswerEchoesTheIdAsWritten) {
    for (const std::string id : kIds) {
        SCOPED_TRACE(id);
        expect(R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"})", result_with(id, "{}"));
        expect(R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"tools/list"})",
               error_with(id, -32600, "the session is not initialized: send initialize first"));
        expect(R"({"id":)" + id + R"(,"method":"ping"})",
               error_with(id, -32600, "Invalid Request: not a JSON-RPC 2.0 request"));
        // White space around the id is not part of it.
        expect(R"({"jsonrpc":"2.0", "id" :  )" + id + R"(  ,"method":"ping"})",
               result_with(id, "{}"));
    }
    initialize();
    for (const std::string id : kIds) {
        SCOPED_TRACE(id);
        expect(R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"nope"})",
               error_with(id, -32601, "Method not found: nope"));
        expect(R"({"jsonrpc":"2.0","id":)" + id +
                   R"(,"method":"tools/call","params":{"name":"computer_nope"}})",
               error_with(id, -32602, "Unknown tool: computer_nope"));
        expect(R"([{"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"}, {"jsonrpc":"2.0","id":)" +
                   id + R"(,"method":"nope"}])",
               "[" + result_with(id, "{}") + "," +
                   error_with(id, -32601, "Method not found: nope") + "]");
        server_.handle_line(R"({"jsonrpc":"2.0","id":)" + id +
                            R"(,"method":"tools/call","params":{"name":"computer_list_apps"}})");
        const std::string answer = lines_.next().value_or("");
        EXPECT_TRUE(answer.starts_with(R"({"id":)" + id + R"(,"jsonrpc":"2.0","result":{)"))
            << answer;
        EXPECT_TRUE(common::parse_json(answer).has_value()) << answer;
    }
}

// Two integers beyond 64 bits that the reader rounds to one value are two requests: cancelling
// the running one leaves the queued one, which is answered.
TEST_F(ServerIds, ACancellationFindsItsRequestByTheIdAsWritten) {
    initialize();
    const std::string cancelled = "12345678901234567890123";
    const std::string kept = "12345678901234567890124";
    // computer_scroll keeps the stand-in busy for a second: the second call waits in the queue.
    const std::string slow = R"(,"method":"tools/call","params":{"name":"computer_scroll"}})";
    server_.handle_line(R"({"jsonrpc":"2.0","id":)" + cancelled + slow);
    server_.handle_line(R"({"jsonrpc":"2.0","id":)" + kept + slow);
    server_.handle_line(
        R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" +
        cancelled + "}}");
    const std::string answer = lines_.next().value_or("(no answer)");
    EXPECT_TRUE(answer.starts_with(R"({"id":)" + kept + ",")) << answer;
    EXPECT_FALSE(lines_.next(2500ms).has_value()) << "the cancelled call was answered";

    // A string id's escapes spell the same id either way.
    server_.handle_line(R"({"jsonrpc":"2.0","id":"c\u0061ll")" + slow);
    server_.handle_line(R"({"jsonrpc":"2.0","id":"queued")" + slow);
    server_.handle_line(
        R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"queued"}})");
    server_.handle_line(
        R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"call"}})");
    EXPECT_FALSE(lines_.next(2500ms).has_value()) << "a cancelled call was answered";
}

}  // namespace
