#include "mcp/server.h"

#include <utility>
#include <vector>

#include "common/utf8.h"

namespace mcp {

using common::Json;

// Where one request's response goes: straight to the sink, or into the array that answers a
// batch, which is written when the last of its responders is gone.
class Responder {
  public:
    virtual ~Responder() = default;
    virtual void send(std::string line) = 0;
};

namespace {

constexpr std::string_view kTurnMetaKey = "nivra/turn";

constexpr std::string_view kInstructions =
    "These tools operate the apps on the person's Mac. Start with computer_list_apps, then "
    "computer_get_state for the app's window: it numbers the elements and answers a state_id. "
    "Act with the other tools on those element numbers (or on points of the screenshot) and "
    "pass the state_id, so that nothing is done when the window changed. Actions run in the "
    "background unless foreground is true. A message starting with stopped_by_user means the "
    "person pressed Stop: do not use these tools again in this turn.";

class SinkResponder final : public Responder {
  public:
    explicit SinkResponder(MessageSink& sink) : sink_(sink) {}
    void send(std::string line) override { sink_.write_line(line); }

  private:
    MessageSink& sink_;
};

class BatchResponses {
  public:
    explicit BatchResponses(MessageSink& sink) : sink_(sink) {}
    ~BatchResponses() {
        if (lines_.empty()) return;  // only notifications, or every call cancelled
        std::string array = "[";
        for (const std::string& line : lines_) {
            if (array.size() > 1) array += ',';
            array += line;
        }
        array += ']';
        sink_.write_line(array);
    }
    void add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }

  private:
    MessageSink& sink_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class BatchResponder final : public Responder {
  public:
    explicit BatchResponder(std::shared_ptr<BatchResponses> batch) : batch_(std::move(batch)) {}
    void send(std::string line) override { batch_->add(std::move(line)); }

  private:
    std::shared_ptr<BatchResponses> batch_;
};

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::optional<std::string> string_member(const Json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

std::string_view negotiate_protocol_version(std::string_view requested) {
    for (std::string_view version : kProtocolVersions) {
        if (version == requested) return version;
    }
    return kProtocolVersions[0];
}

Server::Server(ServerOptions options, HelperLink& helper, MessageSink& sink)
    : options_(std::move(options)), helper_(helper), sink_(sink) {
    worker_ = std::thread([this] { run_calls(); });
}

Server::~Server() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    worker_.join();
}

void Server::handle_line(std::string_view line) {
    if (blank(line)) return;
    auto responder = std::make_shared<SinkResponder>(sink_);
    if (!common::is_valid_utf8(line)) {
        responder->send(
            rpc::error_line({}, rpc::kParseError, "Parse error: the message is not UTF-8"));
        return;
    }
    auto parsed = common::parse_json(line);
    if (!parsed) {
        responder->send(
            rpc::error_line({}, rpc::kParseError, "Parse error: " + parsed.error().render()));
        return;
    }
    if (!parsed->is_array()) {
        handle_message(std::move(*parsed), line, responder);
        return;
    }
    if (parsed->empty()) {
        responder->send(rpc::error_line({}, rpc::kInvalidRequest, "Invalid Request: empty batch"));
        return;
    }
    // The line parsed, so it indexes too: one text for each message of the batch.
    const std::vector<std::string_view> texts = common::index_json_array(line)->items;
    auto batch = std::make_shared<BatchResponses>(sink_);
    for (std::size_t i = 0; i < parsed->size(); ++i) {
        handle_message(std::move((*parsed)[i]), texts[i], std::make_shared<BatchResponder>(batch));
    }
}

void Server::handle_message(Json value, std::string_view text,
                            const std::shared_ptr<Responder>& responder) {
    rpc::Message message = rpc::classify(std::move(value), text);
    switch (message.kind) {
        case rpc::Message::Kind::request:
            handle_request(message, responder);
            return;
        case rpc::Message::Kind::notification:
            handle_notification(message);
            return;
        case rpc::Message::Kind::response:
            return;  // this server sends no requests, so no response is awaited
        case rpc::Message::Kind::invalid:
            responder->send(rpc::error_line(message.id, rpc::kInvalidRequest,
                                            "Invalid Request: not a JSON-RPC 2.0 request"));
            return;
    }
}

void Server::handle_request(rpc::Message& message, const std::shared_ptr<Responder>& responder) {
    const rpc::RequestId& id = message.id;
    if (message.method == "initialize") {
        responder->send(initialize(message.params, id));
        return;
    }
    if (message.method == "ping") {
        responder->send(rpc::result_line(id, "{}"));
        return;
    }
    if (!initialize_received_) {
        responder->send(rpc::error_line(id, rpc::kInvalidRequest,
                                        "the session is not initialized: send initialize first"));
        return;
    }
    if (message.method == "tools/list") {
        responder->send(rpc::result_line(id, tools_list_result()));
        return;
    }
    if (message.method == "tools/call") {
        if (auto refused = enqueue_call(message, responder)) {
            responder->send(rpc::error_line(id, rpc::kInvalidParams, *refused));
        }
        return;
    }
    responder->send(
        rpc::error_line(id, rpc::kMethodNotFound, "Method not found: " + message.method));
}

void Server::handle_notification(const rpc::Message& message) {
    if (message.method == "notifications/cancelled" && message.params.is_object()) {
        auto request_id = message.params.find("requestId");
        if (request_id != message.params.end())
            cancel(
                rpc::request_id(*request_id, rpc::member_text(message.params_text, "requestId")));
    }
    // notifications/initialized and every other notification need nothing from us.
}

std::string Server::initialize(const Json& params, const rpc::RequestId& id) {
    if (initialize_received_) {
        return rpc::error_line(id, rpc::kInvalidRequest, "the session is already initialized");
    }
    auto requested = string_member(params, "protocolVersion");
    if (!requested) {
        return rpc::error_line(id, rpc::kInvalidParams,
                               "initialize needs params with a protocolVersion string");
    }
    if (auto started = helper_.start(); !started) {
        return rpc::error_line(id, rpc::kInternalError, started.error().render());
    }
    initialize_received_ = true;
    if (!options_.operator_name && params.contains("clientInfo")) {
        auto name = string_member(params["clientInfo"], "name");
        if (name && !common::trim(*name).empty()) options_.operator_name = *name;
    }
    Json result{
        {"protocolVersion", negotiate_protocol_version(*requested)},
        {"capabilities", {{"tools", {{"listChanged", false}}}}},
        {"serverInfo",
         {{"name", kServerName}, {"title", "Nivra screen helper"}, {"version", kServerVersion}}},
        {"instructions", kInstructions}};
    return rpc::result_line(id, common::to_json(result));
}

std::optional<std::string> Server::enqueue_call(rpc::Message& message,
                                                const std::shared_ptr<Responder>& responder) {
    Json& params = message.params;
    auto name = string_member(params, "name");
    if (!name) return "tools/call needs params with a tool name";
    const ToolSpec* tool = find_tool(*name);
    if (tool == nullptr) return "Unknown tool: " + *name;
    Json arguments = Json::object();
    if (auto given = params.find("arguments"); given != params.end() && !given->is_null()) {
        if (!given->is_object()) return "the arguments of a tool call must be an object";
        arguments = std::move(*given);
    }
    if (auto meta = params.find("_meta"); meta != params.end()) {
        if (auto turn = string_member(*meta, kTurnMetaKey)) turn_ = std::move(turn);
    }
    PendingCall call{message.id,
                     message.id.key(),
                     tool,
                     std::move(arguments),
                     CallContext{options_.session, turn_, options_.operator_name},
                     responder};
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(call));
    }
    changed_.notify_all();
    return std::nullopt;
}

void Server::cancel(const rpc::RequestId& request_id) {
    const std::string key = request_id.key();
    std::lock_guard lock(mutex_);
    for (auto call = queue_.begin(); call != queue_.end(); ++call) {
        if (call->id_key == key) {
            queue_.erase(call);
            return;
        }
    }
    if (running_ && running_->id_key == key) running_->cancelled = true;
}

void Server::run_calls() {
    for (;;) {
        PendingCall call;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            call = std::move(queue_.front());
            queue_.pop_front();
            // The running call's responder is held here, not by this thread, so that finish
            // can answer the call when the helper takes too long.
            running_ = RunningCall{call.id, call.id_key, std::move(call.responder),
                                   std::chrono::steady_clock::now()};
            ++calls_sent_;
        }
        changed_.notify_all();
        auto answer = helper_.call([&](const std::string& tag) {
            return helper_request(*call.tool, call.arguments, call.context, tag);
        });
        std::string line = rpc::result_line(call.id, [&](std::string& out) {
            if (answer) {
                append_call_tool_result(out, answer->line, answer->tag);
            } else {
                out += call_tool_error(answer.error().render());
            }
        });
        std::optional<RunningCall> done;  // none when finish answered the call already
        {
            std::lock_guard lock(mutex_);
            done = std::exchange(running_, std::nullopt);
        }
        changed_.notify_all();
        if (done && !done->cancelled) done->responder->send(std::move(line));
    }
}

bool Server::finish(std::chrono::milliseconds longest_call) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A queued call is taken by the server's thread at once, so the wait is short.
        changed_.wait(lock, [this] { return running_ || queue_.empty(); });
        if (!running_) return true;
        const std::uint64_t call = calls_sent_;
        const bool answered = changed_.wait_until(lock, running_->sent_at + longest_call,
                                                  [&] { return calls_sent_ != call || !running_; });
        if (!answered) break;
    }
    answer_overdue_calls(lock);
    return false;
}

void Server::answer_overdue_calls(std::unique_lock<std::mutex>& lock) {
    constexpr std::string_view kOutcomeUnknown =
        "the call was still running in the helper when the client's input ended, and it took "
        "longer than any call may; whether it took effect is unknown: look at the application's "
        "state (computer_get_state) before you try it again";
    constexpr std::string_view kNotSent =
        "the call was not sent to the helper: the call before it was still running when the "
        "client's input ended, and it took longer than any call may; nothing was done";
    std::vector<std::pair<std::shared_ptr<Responder>, std::string>> answers;
    if (!running_->cancelled) {
        answers.emplace_back(std::move(running_->responder),
                             rpc::result_line(running_->id, call_tool_error(kOutcomeUnknown)));
    }
    running_.reset();  // its late answer, if it ever comes, is dropped
    for (PendingCall& queued : queue_) {
        answers.emplace_back(std::move(queued.responder),
                             rpc::result_line(queued.id, call_tool_error(kNotSent)));
    }
    queue_.clear();
    stopping_ = true;
    lock.unlock();
    changed_.notify_all();
    // In order: a batch's array is written when the last of its responders goes, so each goes
    // once it has answered.
    for (auto& [responder, line] : answers) {
        responder->send(std::move(line));
        responder.reset();
    }
}

bool Server::abandon() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    return !running_;
}

}  // namespace mcp
