// One MCP session over a message stream: the lifecycle, the tool list, and tool calls run
// through the helper link.
//
// The transport hands in each message line the client sent and gives the server a sink for
// the lines it answers. Requests are answered in the order they complete: initialize, ping
// and tools/list at once on the transport's thread; tool calls one after another on the
// server's own thread, so that a long call (opening an app, a batch of steps) never keeps a
// ping or a cancellation waiting. A cancelled call that has not reached the helper yet is
// never sent; one the helper is already running cannot be stopped there, and its late result
// is dropped. A batch (a JSON array of messages) is answered with one array of responses.
// Every answer carries its request's id as the client wrote it (json_rpc.h).
//
// When the client's input ends, every call read before is still sent and answered, in order,
// each within the longest time a call may take (see finish).
//
// The session's turn, which scopes the person's Stop, is set by the host: a tools/call whose
// params carry "_meta": {"nivra/turn": "..."} starts that turn, and it holds for the calls
// after it until another turn is marked.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/json.h"
#include "mcp/helper_link.h"
#include "mcp/json_rpc.h"
#include "mcp/tool_call.h"

namespace mcp {

// Where the server's lines go. Called from several threads, one line at a time each; a
// write that fails means the client is gone.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual bool write_line(std::string_view line) = 0;
};

struct ServerOptions {
    std::string session;                       // the helper session of this MCP session
    std::optional<std::string> operator_name;  // default: the client's name from initialize
};

// The protocol revisions this server speaks, newest first.
inline constexpr std::string_view kProtocolVersions[] = {"2025-11-25", "2025-06-18", "2025-03-26",
                                                         "2024-11-05", "2024-10-07"};
inline constexpr std::string_view kServerName = "nivra-mcp";
inline constexpr std::string_view kServerVersion = "0.1.0";

// The longest a tool call may take: a batch of wait steps (at most 45 s) and a margin for the
// rest of its work. A call that runs longer is taken for one that will not finish.
inline constexpr std::chrono::milliseconds kLongestCall = std::chrono::seconds(75);

// The revision to answer a client that asks for `requested`: the same when it is spoken
// here, else the newest.
std::string_view negotiate_protocol_version(std::string_view requested);

class Responder;

class Server {
  public:
    Server(ServerOptions options, HelperLink& helper, MessageSink& sink);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // One line from the client.
    void handle_line(std::string_view line);

    // The client's input has ended, which in MCP is the client's end of the session, but the
    // client still reads: every call it sent is still run, in order, and answered. A call the
    // helper is still running `longest_call` after it was sent is answered with a tool error
    // saying its outcome is unknown, and the calls queued behind it with one saying they were
    // not sent. True when the helper answered every call; false when one was still running
    // (the server's thread is still waiting for the helper then).
    bool finish(std::chrono::milliseconds longest_call);

    // The client has gone (it closed its end of our output): calls not yet sent are dropped.
    // True when no call runs.
    bool abandon();

  private:
    struct PendingCall {
        rpc::RequestId id;
        std::string id_key;
        const ToolSpec* tool = nullptr;
        common::Json arguments;
        CallContext context;
        std::shared_ptr<Responder> responder;
    };
    struct RunningCall {
        rpc::RequestId id;
        std::string id_key;
        std::shared_ptr<Responder> responder;
        std::chrono::steady_clock::time_point sent_at;
        bool cancelled = false;
    };

    // `text` is the message's own text, from which its id is echoed exactly.
    void handle_message(common::Json value, std::string_view text,
                        const std::shared_ptr<Responder>& responder);
    void handle_request(rpc::Message& message, const std::shared_ptr<Responder>& responder);
    void handle_notification(const rpc::Message& message);
    std::string initialize(const common::Json& params, const rpc::RequestId& id);
    std::optional<std::string> enqueue_call(rpc::Message& message,
                                            const std::shared_ptr<Responder>& responder);
    void cancel(const rpc::RequestId& request_id);
    void run_calls();
    void answer_overdue_calls(std::unique_lock<std::mutex>& lock);

    ServerOptions options_;
    HelperLink& helper_;
    MessageSink& sink_;

    // Transport thread only.
    bool initialize_received_ = false;
    std::optional<std::string> turn_;

    std::mutex mutex_;  // guards the members below
    std::condition_variable changed_;
    std::deque<PendingCall> queue_;
    std::optional<RunningCall> running_;
    std::uint64_t calls_sent_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace mcp
