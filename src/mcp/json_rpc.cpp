#include "mcp/json_rpc.h"

namespace mcp::rpc {

namespace {

using common::Json;

bool usable_id(const Json& id) {
    return id.is_string() || id.is_number();
}

std::string_view member_of(
    const std::expected<common::JsonObjectIndex, common::JsonSyntaxError>& index,
    std::string_view key) {
    if (!index || !index->is_object) return {};
    const std::string_view* found = index->find(key);
    return found ? *found : std::string_view();
}

}  // namespace

std::string RequestId::key() const {
    // The reader keeps a whole number beyond 64 bits as a rounded double: distinct ids would
    // share its value.
    const bool rounded_integer =
        value.is_number_float() && text.find_first_of(".eE") == std::string::npos;
    return rounded_integer ? text : common::to_json(value);
}

RequestId request_id(const Json& value, std::string_view text) {
    if (!usable_id(value) || text.empty()) return {};
    return RequestId{value, std::string(text)};
}

std::string_view member_text(std::string_view text, std::string_view key) {
    return member_of(common::index_json_object(text), key);
}

Message classify(Json value, std::string_view text) {
    Message message;
    if (!value.is_object()) return message;
    const auto members = common::index_json_object(text);
    auto id = value.find("id");
    if (id != value.end()) message.id = request_id(*id, member_of(members, "id"));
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
        message.params_text = member_of(members, "params");
    }
    if (id == value.end()) {
        message.kind = Message::Kind::notification;
    } else if (usable_id(*id)) {
        message.kind = Message::Kind::request;
    }
    return message;
}

std::string result_line(const RequestId& id, std::string_view result_json) {
    return result_line(id, [&](std::string& line) { line += result_json; });
}

std::string result_line(const RequestId& id, const ResultWriter& append_result) {
    std::string line = "{\"id\":";
    line += id.text;
    line += ",\"jsonrpc\":\"2.0\",\"result\":";
    append_result(line);
    line += '}';
    return line;
}

std::string error_line(const RequestId& id, int code, std::string_view message) {
    return error_line(id, code, message, Json());
}

std::string error_line(const RequestId& id, int code, std::string_view message, const Json& data) {
    Json error{{"code", code}, {"message", message}};
    if (!data.is_null()) error["data"] = data;
    std::string line = "{\"error\":";
    common::write_json(line, error);
    line += ",\"id\":";
    line += id.text;
    line += ",\"jsonrpc\":\"2.0\"}";
    return line;
}

std::string notification_line(std::string_view method, std::string_view params_json) {
    std::string line = "{\"jsonrpc\":\"2.0\",\"method\":";
    common::write_json_string(line, method);
    line += ",\"params\":";
    line += params_json;
    line += '}';
    return line;
}

}  // namespace mcp::rpc
