#include "mcp/protocol_era.h"

#include "common/utf8.h"

namespace mcp {

using common::Json;

namespace {

const Json* meta_member(const Json& params, std::string_view key) {
    if (!params.is_object()) return nullptr;
    auto meta = params.find("_meta");
    if (meta == params.end() || !meta->is_object()) return nullptr;
    auto found = meta->find(key);
    return found == meta->end() ? nullptr : &*found;
}

}  // namespace

std::optional<Era> era_selected_by(std::string_view method, const Json& params) {
    if (method == "initialize") return Era::legacy;
    if (method == "server/discover" || meta_member(params, kMetaProtocolVersion) != nullptr)
        return Era::stateless;
    return std::nullopt;
}

Json stateless_versions() {
    Json versions = Json::array();
    for (std::string_view version : kStatelessVersions) versions.push_back(version);
    return versions;
}

std::expected<StatelessClient, RequestError> stateless_client(const Json& params) {
    const Json* version = meta_member(params, kMetaProtocolVersion);
    const Json* capabilities = meta_member(params, kMetaClientCapabilities);
    if (version == nullptr || !version->is_string() || capabilities == nullptr ||
        !capabilities->is_object()) {
        return std::unexpected(
            RequestError{rpc::kInvalidParams,
                         "Invalid params: every request carries _meta with \"" +
                             std::string(kMetaProtocolVersion) + "\" (a string) and \"" +
                             std::string(kMetaClientCapabilities) + "\" (an object)",
                         nullptr});
    }
    StatelessClient client{version->get<std::string>(), std::nullopt};
    bool spoken = false;
    for (std::string_view known : kStatelessVersions)
        spoken = spoken || known == client.protocol_version;
    if (!spoken) {
        return std::unexpected(RequestError{
            rpc::kUnsupportedProtocolVersion,
            "Unsupported protocol version: " + client.protocol_version,
            Json{{"supported", stateless_versions()}, {"requested", client.protocol_version}}});
    }
    if (const Json* info = meta_member(params, kMetaClientInfo); info && info->is_object()) {
        auto name = info->find("name");
        if (name != info->end() && name->is_string() &&
            !common::trim(name->get_ref<const std::string&>()).empty())
            client.name = name->get<std::string>();
    }
    return client;
}

}  // namespace mcp
