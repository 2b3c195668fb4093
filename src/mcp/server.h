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
// The server speaks both eras of MCP (protocol_era.h): the first message that only one era
// has decides. In the handshake's era, initialize opens the one session of the connection;
// in the stateless era (2026-07-28) each request is checked and served on its own `_meta`,
// every result carries "resultType", and ping is no method.
//
// A call whose request carries a progress token ("_meta": {"progressToken": ...}) is kept
// alive with notifications/progress, every `progress_interval`, while it runs: a client that
// resets its timeout on progress then waits for a long call. A batch whose waits add up to
// more than a client waits (batch_limit.h) is refused before it runs.
//
// The helper session and turn are set by the host, never by the model's arguments: a
// request's "_meta" may name its helper session ("nivra/session"; default: the server's own)
// and start a turn of that session ("nivra/turn"), which then holds for the session's later
// calls until another turn is marked. A turn scopes the person's Stop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/json.h"
#include "mcp/helper_link.h"
#include "mcp/json_rpc.h"
#include "mcp/protocol_era.h"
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
    std::optional<std::string> operator_name;  // default: the client's name
    // How often a running call with a progress token is reported; under the 5 s within
    // which clients expect to hear of a call that resets their timeout.
    std::chrono::milliseconds progress_interval = std::chrono::seconds(2);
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

    // One line from the client. Any thread may hand in lines; they are handled one at a time.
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
        Era era = Era::legacy;
        std::string progress_token;  // its JSON text; empty: none
    };
    struct RunningCall {
        rpc::RequestId id;
        std::string id_key;
        std::shared_ptr<Responder> responder;
        std::chrono::steady_clock::time_point sent_at;
        Era era = Era::legacy;
        std::string progress_token;
        std::uint64_t progress_sent = 0;
        bool cancelled = false;
    };

    // `text` is the message's own text, from which its id is echoed exactly.
    void handle_message(common::Json value, std::string_view text,
                        const std::shared_ptr<Responder>& responder);
    void handle_request(rpc::Message& message, const std::shared_ptr<Responder>& responder);
    std::string handshake_request(rpc::Message& message,
                                  const std::shared_ptr<Responder>& responder);
    std::string stateless_request(rpc::Message& message,
                                  const std::shared_ptr<Responder>& responder);
    void handle_notification(const rpc::Message& message);
    std::string initialize(const common::Json& params, const rpc::RequestId& id);
    // The answer to a tools/call, or empty when the call was queued and is answered later.
    std::string call_tool(rpc::Message& message, const std::shared_ptr<Responder>& responder,
                          Era era, std::optional<std::string> client_name);
    CallContext call_context(const common::Json& params, std::optional<std::string> client_name);
    void cancel(const rpc::RequestId& request_id);
    void run_calls();
    void report_progress();
    void answer_overdue_calls(std::unique_lock<std::mutex>& lock);

    ServerOptions options_;
    HelperLink& helper_;
    MessageSink& sink_;

    std::mutex handling_;  // held while a line is handled; guards the members below
    Era era_ = Era::undecided;
    bool initialize_received_ = false;
    std::map<std::string, std::string> turns_;  // by helper session

    std::mutex mutex_;  // guards the members below
    std::condition_variable changed_;
    std::condition_variable progress_changed_;  // a call with a progress token began or ended
    std::deque<PendingCall> queue_;
    std::optional<RunningCall> running_;
    std::uint64_t calls_sent_ = 0;
    bool stopping_ = false;
    // Held while a progress notification is written, and by the server's thread before it
    // answers the call, so that no notification follows its call's answer.
    std::mutex progress_writing_;
    std::thread worker_;
    std::thread progress_reporter_;
};

}  // namespace mcp
