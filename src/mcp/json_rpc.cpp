#include "mcp/json_rpc.h"

namespace mcp::rpc {

namespace {

using common::Json;

bool usable_id(const Json& id) {
    return id.is_string() || id.is_number();
}

}  // namespace

Message classify(Json value) {
    Message message;
    if (!value.is_object()) return message;
    auto id = value.find("id");
    if (id != value.end() && usable_id(*id)) message.id = *id;
    auto version = value.find("jsonrpc");
    if (version == value.end() || *version != "2.0") return message;

    auto method = value.find("method");
    if (method == value.end()) {
        if (id != value.end() && (value.contains("result") || value.contains("error"))) {
            message.kind = Message::Kind::response;
        }
        return message;
    }
    if (!method->is_string()) return message;
    message.method = method->get<std::string>();
    if (auto params = value.find("params"); params != value.end()) {
        message.params = std::move(*params);
    }
    if (id == value.end()) {
        message.kind = Message::Kind::notification;
    } else if (usable_id(*id)) {
        message.kind = Message::Kind::request;
    }
    return message;
}

std::string result_line(const Json& id, std::string_view result_json) {
    std::string line = "{\"id\":";
    common::write_json(line, id);
    line += ",\"jsonrpc\":\"2.0\",\"result\":";
    line += result_json;
    line += '}';
    return line;
}

std::string error_line(const Json& id, int code, std::string_view message) {
    Json error{{"code", code}, {"message", message}};
    return common::to_json(Json{{"error", std::move(error)}, {"id", id}, {"jsonrpc", "2.0"}});
}

}  // namespace mcp::rpc
