#include "mcp/http_transport.h"

#include <fmt/format.h>

#include <thread>

#include "common/json.h"
#include "mcp/http_token.h"
#include "mcp/json_rpc.h"
#include "mcp/protocol_era.h"
#include "mcp/request_headers_check.h"
#include "mcp/state_id_tag.h"

namespace mcp {

namespace {

constexpr int kHeaderMismatch = -32020;
constexpr int kSessionNotFound = -32001;

net::Response json_response(int status, std::string body) {
    net::Response response;
    response.status = status;
    response.content_type = "application/json";
    response.body = std::move(body);
    return response;
}

net::Response error_response(int status, int code, std::string_view message) {
    return json_response(status, rpc::error_line({}, code, message));
}

bool supported_version(std::string_view version) {
    for (std::string_view known : kStatelessVersions) {
        if (known == version) return true;
    }
    for (std::string_view known : kProtocolVersions) {
        if (known == version) return true;
    }
    return false;
}

// What a POST body holds, read before the server sees it.
struct PostedMessages {
    std::vector<common::Json> messages;  // one, or a batch's members
    std::string text;                    // the body
    bool initialize = false;
    bool modern = false;
    ExpectedAnswer expected;
};

PostedMessages read_messages(common::Json body, std::string text) {
    PostedMessages posted;
    posted.text = std::move(text);
    if (body.is_array()) {
        for (common::Json& member : body) posted.messages.push_back(std::move(member));
    } else {
        posted.messages.push_back(std::move(body));
    }
    for (const common::Json& message : posted.messages) {
        if (!message.is_object()) continue;
        const std::string method = message.value("method", "");
        auto era = era_selected_by(method, message.value("params", common::Json()));
        if (era == Era::legacy) posted.initialize = true;
        if (era == Era::stateless) posted.modern = true;
        if (!message.contains("method") || !message.contains("id")) continue;
        const common::Json& id = message["id"];
        posted.expected.id_keys.push_back(rpc::request_id(id, common::to_json(id)).key());
        const common::Json& params = message.value("params", common::Json::object());
        if (params.is_object() && params.contains("_meta") && params["_meta"].is_object() &&
            params["_meta"].contains("progressToken")) {
            posted.expected.progress_tokens.push_back(
                common::to_json(params["_meta"]["progressToken"]));
        }
    }
    return posted;
}

// In the stateless era a client cancels a request by closing its answer's stream.
void cancel_when_closed(Server& server, const PostedMessages& posted, net::Exchange& exchange) {
    std::vector<std::string> cancellations;
    for (const common::Json& message : posted.messages) {
        if (!message.is_object() || !message.contains("method") || !message.contains("id"))
            continue;
        common::Json cancelled = {{"jsonrpc", "2.0"},
                                  {"method", "notifications/cancelled"},
                                  {"params", {{"requestId", message["id"]}}}};
        cancellations.push_back(common::to_json(cancelled));
    }
    exchange.on_close([&server, cancellations] {
        for (const std::string& line : cancellations) server.handle_line(line);
    });
}

}  // namespace

common::Result<std::unique_ptr<HttpTransport>> HttpTransport::start(HttpOptions options,
                                                                    HelperLink& helper) {
    std::unique_ptr<HttpTransport> transport(new HttpTransport(std::move(options), helper));
    net::ServerOptions server;
    server.host = transport->options_.host;
    server.port = transport->options_.port;
    server.bearer_token = transport->options_.token;
    server.kept_headers = {"mcp-session-id", "mcp-protocol-version", "mcp-method", "mcp-name"};
    server.max_body = transport->options_.max_request;
    server.max_concurrent = transport->options_.max_concurrent;
    HttpTransport* self = transport.get();
    auto refuse_get = [](net::Request, std::shared_ptr<net::Exchange> exchange) {
        net::Response response = net::text_response(405, "this server sends nothing unasked");
        response.headers.push_back({"allow", "POST, DELETE"});
        exchange->respond(std::move(response));
    };
    std::vector<net::HttpRoute> routes = {
        {"POST", "/mcp", [self](net::Request r, auto e) { self->post(std::move(r), e); }},
        {"DELETE", "/mcp", [self](net::Request r, auto e) { self->end_session(std::move(r), e); }},
        {"GET", "/mcp", refuse_get},
    };
    transport->http_ = TRY(net::Server::start(std::move(server), std::move(routes), {}));
    return transport;
}

HttpTransport::HttpTransport(HttpOptions options, HelperLink& helper)
    : options_(std::move(options)), helper_(helper) {}

HttpTransport::~HttpTransport() {
    http_.reset();
}

bool HttpTransport::stop() {
    http_.reset();
    std::lock_guard lock(mutex_);
    bool idle = default_session_ == nullptr || default_session_->server->abandon();
    for (auto& [id, session] : sessions_) idle = session->server->abandon() && idle;
    return idle;
}

std::unique_ptr<HttpTransport::Session> HttpTransport::new_session() {
    auto session = std::make_unique<Session>();
    ServerOptions server{"mcp-" + new_child_tag() + new_child_tag(), options_.operator_name};
    session->server = std::make_unique<Server>(std::move(server), helper_, session->sink);
    return session;
}

HttpTransport::Session* HttpTransport::session_for(const net::Request& request, bool initialize,
                                                   bool modern,
                                                   std::vector<net::Header>& answer_headers,
                                                   net::Response& refusal) {
    std::lock_guard lock(mutex_);
    auto named = request.header("mcp-session-id");
    if (named && !modern) {
        auto found = sessions_.find(std::string(*named));
        if (found != sessions_.end()) return found->second.get();
        refusal = error_response(404, kSessionNotFound, "the session has ended or never began");
        return nullptr;
    }
    if (modern) {
        if (default_session_ == nullptr) default_session_ = new_session();
        return default_session_.get();
    }
    if (!initialize) {
        refusal = error_response(400, rpc::kInvalidRequest,
                                 "Bad Request: no Mcp-Session-Id header; send initialize first");
        return nullptr;
    }
    auto id = random_hex(16);
    if (!id) {
        refusal = error_response(500, rpc::kInternalError, id.error().render());
        return nullptr;
    }
    answer_headers.push_back({"mcp-session-id", *id});
    return (sessions_[*id] = new_session()).get();
}

void HttpTransport::post(net::Request request, std::shared_ptr<net::Exchange> exchange) {
    auto body = common::parse_json(request.body);
    if (!body) {
        exchange->respond(
            error_response(400, rpc::kParseError, "Parse error: " + body.error().render()));
        return;
    }
    PostedMessages posted = read_messages(std::move(*body), std::move(request.body));
    auto version = request.header("mcp-protocol-version");
    if (!posted.modern && version && !supported_version(*version)) {
        exchange->respond(error_response(
            400, rpc::kInvalidRequest,
            fmt::format("Bad Request: unsupported MCP-Protocol-Version {}", *version)));
        return;
    }
    if (posted.modern) {
        for (const common::Json& message : posted.messages) {
            if (auto mismatch = header_mismatch(request, message)) {
                exchange->respond(error_response(400, kHeaderMismatch, *mismatch));
                return;
            }
        }
        posted.expected.error_statuses = true;
    }
    net::Response refusal;
    Session* session =
        session_for(request, posted.initialize, posted.modern, posted.expected.headers, refusal);
    if (session == nullptr) {
        exchange->respond(std::move(refusal));
        return;
    }
    if (posted.expected.id_keys.empty()) {
        session->server->handle_line(posted.text);
        net::Response accepted;
        accepted.status = 202;
        exchange->respond(std::move(accepted));
        return;
    }
    if (posted.modern) cancel_when_closed(*session->server, posted, *exchange);
    session->sink.expect(std::move(posted.expected), std::move(exchange));
    session->server->handle_line(posted.text);
}

void HttpTransport::end_session(net::Request request, std::shared_ptr<net::Exchange> exchange) {
    auto named = request.header("mcp-session-id");
    if (!named) {
        exchange->respond(
            error_response(400, rpc::kInvalidRequest, "Bad Request: no Mcp-Session-Id header"));
        return;
    }
    std::unique_ptr<Session> ended;
    {
        std::lock_guard lock(mutex_);
        auto found = sessions_.find(std::string(*named));
        if (found != sessions_.end()) {
            ended = std::move(found->second);
            sessions_.erase(found);
        }
    }
    if (ended == nullptr) {
        exchange->respond(
            error_response(404, kSessionNotFound, "the session has ended or never began"));
        return;
    }
    ended->server->abandon();
    // A call the helper is still running holds the session's thread until it ends; the
    // session goes then, off the service thread.
    std::thread([session = std::move(ended)] {}).detach();
    net::Response done;
    done.status = 200;
    exchange->respond(std::move(done));
}

}  // namespace mcp
