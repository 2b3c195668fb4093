#include "mcp/server.h"

#include <utility>
#include <vector>

#include "common/utf8.h"
#include "mcp/batch_limit.h"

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
constexpr std::string_view kSessionMetaKey = "nivra/session";

// How long a client may keep the tool list and the server's description: they change only
// with the build, and are the same for every client.
constexpr int kListTtlMs = 3600 * 1000;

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

const Json* meta_of(const Json& params) {
    if (!params.is_object()) return nullptr;
    auto meta = params.find("_meta");
    return meta != params.end() && meta->is_object() ? &*meta : nullptr;
}

// A host's mark in a request's `_meta`: a string that is not blank.
std::optional<std::string> host_mark(const Json& params, std::string_view key) {
    const Json* meta = meta_of(params);
    if (meta == nullptr) return std::nullopt;
    auto mark = string_member(*meta, key);
    if (!mark || common::trim(*mark).empty()) return std::nullopt;
    return mark;
}

// The JSON text of the request's progress token (a string or a number), empty when none.
std::string progress_token_text(const rpc::Message& message) {
    const Json* meta = meta_of(message.params);
    if (meta == nullptr) return {};
    auto token = meta->find("progressToken");
    if (token == meta->end() || !(token->is_string() || token->is_number())) return {};
    return std::string(
        rpc::member_text(rpc::member_text(message.params_text, "_meta"), "progressToken"));
}

// Adds a member to the JSON object whose text ends `out`: `member` is its `"key":value` text.
void add_member(std::string& out, std::string_view member) {
    out.pop_back();  // the object's closing brace
    if (out.back() != '{') out += ',';
    out += member;
    out += '}';
}

// Makes the object whose text ends `out` a result of the stateless era.
void mark_complete(std::string& out) {
    add_member(out, "\"resultType\":\"complete\"");
}

std::string complete(std::string result) {
    mark_complete(result);
    return result;
}

// A cacheable result of the stateless era: `result` with its caching hints and type.
std::string complete_cacheable(std::string result) {
    add_member(result, "\"cacheScope\":\"public\"");
    add_member(result, "\"ttlMs\":" + std::to_string(kListTtlMs));
    return complete(std::move(result));
}

Json server_info() {
    return {{"name", kServerName}, {"title", "Nivra screen helper"}, {"version", kServerVersion}};
}

Json server_capabilities() {
    return {{"tools", {{"listChanged", false}}}};
}

const std::string& discover_result() {
    static const std::string result =
        complete_cacheable(common::to_json(Json{{"supportedVersions", stateless_versions()},
                                                {"capabilities", server_capabilities()},
                                                {"instructions", kInstructions},
                                                {"_meta", {{kMetaServerInfo, server_info()}}}}));
    return result;
}

const std::string& stateless_tools_list_result() {
    static const std::string result = complete_cacheable(tools_list_result());
    return result;
}

// The tool list is one page, so no cursor names a page of it.
bool names_a_cursor(const Json& params) {
    return params.is_object() && params.contains("cursor") && !params["cursor"].is_null();
}

constexpr std::string_view kUnknownCursor =
    "Invalid params: unknown cursor (the tool list is one page, and no cursor was handed out)";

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
    progress_reporter_ = std::thread([this] { report_progress(); });
}

Server::~Server() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    progress_changed_.notify_all();
    worker_.join();
    progress_reporter_.join();
}

void Server::handle_line(std::string_view line) {
    if (blank(line)) return;
    std::lock_guard handling(handling_);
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
    if (era_ == Era::undecided) {
        const std::optional<Era> selected = era_selected_by(message.method, message.params);
        // Only a handshake that succeeds opens the handshake's era.
        if (selected == Era::stateless) era_ = Era::stateless;
    }
    std::string answer = era_ == Era::stateless ? stateless_request(message, responder)
                                                : handshake_request(message, responder);
    if (!answer.empty()) responder->send(std::move(answer));
}

std::string Server::handshake_request(rpc::Message& message,
                                      const std::shared_ptr<Responder>& responder) {
    const rpc::RequestId& id = message.id;
    if (message.method == "initialize") {
        std::string answer = initialize(message.params, id);
        if (initialize_received_) era_ = Era::legacy;
        return answer;
    }
    if (message.method == "ping") return rpc::result_line(id, "{}");
    if (!initialize_received_) {
        return rpc::error_line(id, rpc::kInvalidRequest,
                               "the session is not initialized: send initialize first");
    }
    if (message.method == "tools/list") {
        if (names_a_cursor(message.params))
            return rpc::error_line(id, rpc::kInvalidParams, kUnknownCursor);
        return rpc::result_line(id, tools_list_result());
    }
    if (message.method == "tools/call") return call_tool(message, responder, Era::legacy, {});
    return rpc::error_line(id, rpc::kMethodNotFound, "Method not found: " + message.method);
}

std::string Server::stateless_request(rpc::Message& message,
                                      const std::shared_ptr<Responder>& responder) {
    const rpc::RequestId& id = message.id;
    if (message.method == "initialize") {
        return rpc::error_line(id, rpc::kInvalidRequest,
                               "this connection speaks 2026-07-28, which has no initialize: its "
                               "first request chose it; start a new connection for the handshake");
    }
    auto client = stateless_client(message.params);
    if (!client)
        return rpc::error_line(id, client.error().code, client.error().message,
                               client.error().data);
    if (message.method == "server/discover") return rpc::result_line(id, discover_result());
    if (message.method == "tools/list") {
        if (names_a_cursor(message.params))
            return rpc::error_line(id, rpc::kInvalidParams, kUnknownCursor);
        return rpc::result_line(id, stateless_tools_list_result());
    }
    if (message.method == "tools/call")
        return call_tool(message, responder, Era::stateless, std::move(client->name));
    return rpc::error_line(id, rpc::kMethodNotFound, "Method not found: " + message.method);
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
    Json result{{"protocolVersion", negotiate_protocol_version(*requested)},
                {"capabilities", server_capabilities()},
                {"serverInfo", server_info()},
                {"instructions", kInstructions}};
    return rpc::result_line(id, common::to_json(result));
}

CallContext Server::call_context(const Json& params, std::optional<std::string> client_name) {
    std::string session = host_mark(params, kSessionMetaKey).value_or(options_.session);
    if (auto turn = host_mark(params, kTurnMetaKey)) turns_[session] = std::move(*turn);
    std::optional<std::string> turn;
    if (auto marked = turns_.find(session); marked != turns_.end()) turn = marked->second;
    return CallContext{std::move(session), std::move(turn),
                       options_.operator_name ? options_.operator_name : std::move(client_name)};
}

std::string Server::call_tool(rpc::Message& message, const std::shared_ptr<Responder>& responder,
                              Era era, std::optional<std::string> client_name) {
    const rpc::RequestId& id = message.id;
    Json& params = message.params;
    auto name = string_member(params, "name");
    if (!name)
        return rpc::error_line(id, rpc::kInvalidParams, "tools/call needs params with a tool name");
    const ToolSpec* tool = find_tool(*name);
    if (tool == nullptr) return rpc::error_line(id, rpc::kInvalidParams, "Unknown tool: " + *name);
    Json arguments = Json::object();
    if (auto given = params.find("arguments"); given != params.end() && !given->is_null()) {
        if (!given->is_object())
            return rpc::error_line(id, rpc::kInvalidParams,
                                   "the arguments of a tool call must be an object");
        arguments = std::move(*given);
    }
    if (auto refused = batch_refusal(*tool, arguments)) {
        std::string result = call_tool_error(*refused);
        return rpc::result_line(id, era == Era::stateless ? complete(std::move(result)) : result);
    }
    PendingCall call{id,
                     id.key(),
                     tool,
                     std::move(arguments),
                     call_context(params, std::move(client_name)),
                     responder,
                     era,
                     progress_token_text(message)};
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(call));
    }
    changed_.notify_all();
    return {};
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
    if (running_ && running_->id_key == key) {
        running_->cancelled = true;
        progress_changed_.notify_all();
    }
}

void Server::run_calls() {
    for (;;) {
        PendingCall call;
        bool reported;  // whether the call has a progress token
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            call = std::move(queue_.front());
            queue_.pop_front();
            reported = !call.progress_token.empty();
            // The running call's responder is held here, not by this thread, so that finish
            // can answer the call when the helper takes too long.
            running_ = RunningCall{.id = call.id,
                                   .id_key = call.id_key,
                                   .responder = std::move(call.responder),
                                   .sent_at = std::chrono::steady_clock::now(),
                                   .era = call.era,
                                   .progress_token = std::move(call.progress_token)};
            ++calls_sent_;
        }
        changed_.notify_all();
        // The progress reporter wakes only for the calls it reports.
        if (reported) progress_changed_.notify_all();
        auto answer = helper_.call([&](const std::string& tag) {
            return helper_request(*call.tool, call.arguments, call.context, tag);
        });
        std::string line = rpc::result_line(call.id, [&](std::string& out) {
            if (answer) {
                append_call_tool_result(out, answer->line, answer->tag);
            } else {
                out += call_tool_error(answer.error().render());
            }
            if (call.era == Era::stateless) mark_complete(out);
        });
        std::optional<RunningCall> done;  // none when finish answered the call already
        {
            std::lock_guard lock(mutex_);
            done = std::exchange(running_, std::nullopt);
        }
        changed_.notify_all();
        if (reported) progress_changed_.notify_all();
        // A progress notification being written goes before the answer.
        { std::lock_guard writing(progress_writing_); }
        if (done && !done->cancelled) done->responder->send(std::move(line));
    }
}

void Server::report_progress() {
    std::unique_lock lock(mutex_);
    for (;;) {
        progress_changed_.wait(lock, [this] {
            return stopping_ ||
                   (running_ && !running_->progress_token.empty() && !running_->cancelled);
        });
        if (stopping_) return;
        const std::uint64_t call = calls_sent_;
        const auto due =
            running_->sent_at + options_.progress_interval * (running_->progress_sent + 1);
        const auto ended = [&] {
            return stopping_ || calls_sent_ != call || !running_ || running_->cancelled;
        };
        if (progress_changed_.wait_until(lock, due, ended)) continue;
        const std::uint64_t progress = ++running_->progress_sent;
        const auto running_for = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - running_->sent_at);
        std::string params = "{\"message\":\"the call is still running (" +
                             std::to_string(running_for.count()) +
                             " s)\",\"progress\":" + std::to_string(progress) +
                             ",\"progressToken\":" + running_->progress_token + "}";
        // Written outside the lock, so that a slow client never holds up the calls.
        lock.unlock();
        {
            std::lock_guard writing(progress_writing_);
            bool still_running;
            {
                std::lock_guard again(mutex_);
                still_running = !ended();
            }
            if (still_running)
                sink_.write_line(rpc::notification_line("notifications/progress", params));
        }
        lock.lock();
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
    const auto tool_error = [](Era era, std::string_view text) {
        std::string result = call_tool_error(text);
        if (era == Era::stateless) mark_complete(result);
        return result;
    };
    std::vector<std::pair<std::shared_ptr<Responder>, std::string>> answers;
    if (!running_->cancelled) {
        answers.emplace_back(
            std::move(running_->responder),
            rpc::result_line(running_->id, tool_error(running_->era, kOutcomeUnknown)));
    }
    running_.reset();  // its late answer, if it ever comes, is dropped
    for (PendingCall& queued : queue_) {
        answers.emplace_back(std::move(queued.responder),
                             rpc::result_line(queued.id, tool_error(queued.era, kNotSent)));
    }
    queue_.clear();
    stopping_ = true;
    lock.unlock();
    changed_.notify_all();
    progress_changed_.notify_all();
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
