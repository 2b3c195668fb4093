#include "mcp/request_headers_check.h"

#include <fmt/format.h>

#include "common/base64.h"
#include "mcp/protocol_era.h"

namespace mcp {

namespace {

const common::Json* meta_of(const common::Json& message) {
    if (!message.is_object() || !message.contains("params")) return nullptr;
    const common::Json& params = message["params"];
    if (!params.is_object() || !params.contains("_meta") || !params["_meta"].is_object()) {
        return nullptr;
    }
    return &params["_meta"];
}

std::string string_member(const common::Json* object, std::string_view name) {
    const std::string key(name);
    if (object == nullptr || !object->is_object() || !object->contains(key)) return "";
    const common::Json& value = (*object)[key];
    return value.is_string() ? value.get<std::string>() : "";
}

// A header value as sent, or decoded from the "=?base64?...?=" form.
std::optional<std::string> header_text(const net::Request& request, const char* name) {
    auto value = request.header(name);
    if (!value) return std::nullopt;
    std::string_view text = *value;
    if (text.starts_with("=?base64?") && text.ends_with("?=") && text.size() >= 11) {
        return common::base64_decode(text.substr(9, text.size() - 11)).value_or("");
    }
    return std::string(text);
}

std::optional<std::string> compare(const net::Request& request, const char* header,
                                   const std::string& body_value) {
    auto sent = header_text(request, header);
    if (!sent) return fmt::format("Header mismatch: the {} header is missing", header);
    if (*sent != body_value) {
        return fmt::format("Header mismatch: {} header value '{}' does not match body value '{}'",
                           header, *sent, body_value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> header_mismatch(const net::Request& request,
                                           const common::Json& message) {
    const std::string method = message.value("method", "");
    const common::Json* meta = meta_of(message);
    std::string version = string_member(meta, kMetaProtocolVersion);
    // A request without the version in `_meta` is the server's to refuse (-32602); the
    // header must still name a version.
    if (version.empty()) {
        if (!request.header("mcp-protocol-version")) {
            return std::string("Header mismatch: the mcp-protocol-version header is missing");
        }
    } else if (auto wrong = compare(request, "mcp-protocol-version", version)) {
        return wrong;
    }
    if (auto wrong = compare(request, "mcp-method", method)) return wrong;
    const common::Json* params = message.contains("params") ? &message["params"] : nullptr;
    if (method == "tools/call" || method == "prompts/get") {
        return compare(request, "mcp-name", string_member(params, "name"));
    }
    if (method == "resources/read")
        return compare(request, "mcp-name", string_member(params, "uri"));
    return std::nullopt;
}

}  // namespace mcp
