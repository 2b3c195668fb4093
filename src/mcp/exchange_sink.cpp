#include "mcp/exchange_sink.h"

#include "common/json.h"
#include "mcp/json_rpc.h"
#include "net/sse_event.h"

namespace mcp {

namespace {

constexpr int kHeaderMismatch = -32020;

// The id key of a response object written in `text`, or empty for any other message.
std::string response_key(const common::Json& value, std::string_view text) {
    if (!value.is_object() || !value.contains("id")) return "";
    if (!value.contains("result") && !value.contains("error")) return "";
    return rpc::request_id(value["id"], rpc::member_text(text, "id")).key();
}

std::string progress_token(const common::Json& value) {
    if (!value.is_object() || value.value("method", "") != "notifications/progress") return "";
    const common::Json* params = value.contains("params") ? &value["params"] : nullptr;
    if (params == nullptr || !params->is_object() || !params->contains("progressToken")) return "";
    return common::to_json((*params)["progressToken"]);
}

int error_code(const common::Json& value) {
    if (!value.is_object() || !value.contains("error") || !value["error"].is_object()) return 0;
    return value["error"].value("code", 0);
}

}  // namespace

int status_of_error(int code) {
    switch (code) {
        case rpc::kUnsupportedProtocolVersion:
        case kHeaderMismatch:
        case rpc::kInvalidParams:
            return 400;
        case rpc::kMethodNotFound:
            return 404;
        default:
            return 200;
    }
}

void ExchangeSink::expect(ExpectedAnswer expected, std::shared_ptr<net::Exchange> exchange) {
    auto waiting = std::make_shared<Waiting>();
    waiting->expected = std::move(expected);
    waiting->exchange = std::move(exchange);
    std::lock_guard lock(mutex_);
    // A POST whose client left before its answer came (a cancelled call is never answered)
    // waits no longer.
    std::erase_if(by_id_, [](const auto& entry) { return entry.second->exchange->closed(); });
    std::erase_if(by_token_, [](const auto& entry) { return entry.second->exchange->closed(); });
    for (const std::string& key : waiting->expected.id_keys) by_id_[key] = waiting;
    for (const std::string& token : waiting->expected.progress_tokens) by_token_[token] = waiting;
}

bool ExchangeSink::write_line(std::string_view line) {
    auto parsed = common::parse_json(line);
    if (!parsed) return true;
    const bool batch = parsed->is_array();
    const common::Json& first = batch && !parsed->empty() ? (*parsed)[0] : *parsed;
    std::string key =
        batch ? response_key(first, common::to_json(first)) : response_key(first, line);
    std::string token = key.empty() ? progress_token(*parsed) : "";
    // Under the lock throughout, so that a notification and the answer after it (from two
    // threads) reach the stream in order.
    std::lock_guard lock(mutex_);
    auto& index = key.empty() ? by_token_ : by_id_;
    auto found = index.find(key.empty() ? token : key);
    if (found == index.end()) return true;
    std::shared_ptr<Waiting> waiting = found->second;
    if (!key.empty()) {
        forget(*waiting);
        bool own_status = !batch && waiting->expected.error_statuses;
        answer(*waiting, line, own_status ? status_of_error(error_code(*parsed)) : 200);
        return true;
    }
    if (!waiting->streaming) {
        waiting->streaming = true;
        std::vector<net::Header> headers = waiting->expected.headers;
        headers.push_back({"cache-control", "no-cache"});
        headers.push_back({"x-accel-buffering", "no"});
        waiting->exchange->start_stream(200, "text/event-stream", std::move(headers));
    }
    waiting->exchange->send(net::sse_event(line, "message"));
    return true;
}

void ExchangeSink::answer(Waiting& waiting, std::string_view line, int status) {
    if (waiting.streaming) {
        waiting.exchange->send(net::sse_event(line, "message"));
        waiting.exchange->end();
        return;
    }
    net::Response response;
    response.status = status;
    response.content_type = "application/json";
    response.headers = waiting.expected.headers;
    response.body = std::string(line);
    waiting.exchange->respond(std::move(response));
}

void ExchangeSink::forget(const Waiting& waiting) {
    for (const std::string& key : waiting.expected.id_keys) by_id_.erase(key);
    for (const std::string& token : waiting.expected.progress_tokens) by_token_.erase(token);
}

}  // namespace mcp
