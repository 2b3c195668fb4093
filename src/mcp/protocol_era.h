// The two eras of MCP that one server speaks: the revisions of the initialize handshake
// (2025-11-25 and before), where a connection is one session that initialize opens, and the
// stateless revision (2026-07-28), where every request carries its protocol version and the
// client's capabilities in its `_meta` and is served on those alone.
//
// The first message that only one era has decides a connection's era (over stdio, the life
// of the process): initialize the handshake's, server/discover or any request naming a
// protocol version in its `_meta` the stateless one. Pure functions, independent of the
// transport.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "mcp/json_rpc.h"

namespace mcp {

enum class Era { undecided, legacy, stateless };

// The stateless revisions spoken here, newest first.
inline constexpr std::string_view kStatelessVersions[] = {"2026-07-28"};

inline constexpr std::string_view kMetaProtocolVersion = "io.modelcontextprotocol/protocolVersion";
inline constexpr std::string_view kMetaClientCapabilities =
    "io.modelcontextprotocol/clientCapabilities";
inline constexpr std::string_view kMetaClientInfo = "io.modelcontextprotocol/clientInfo";
inline constexpr std::string_view kMetaServerInfo = "io.modelcontextprotocol/serverInfo";

// The era that `request` (its method and params) selects on a connection whose era is not
// decided yet; none when it is one both eras could send (ping) or neither has.
std::optional<Era> era_selected_by(std::string_view method, const common::Json& params);

// An error to answer a request with, as JSON-RPC carries it.
struct RequestError {
    int code;
    std::string message;
    common::Json data;  // null: none
};

// What a stateless request's `_meta` says of its client.
struct StatelessClient {
    std::string protocol_version;
    std::optional<std::string> name;  // clientInfo's name, when given and not blank
};

// The client of a stateless request whose params are `params`: -32602 when its `_meta` lacks
// the protocol version (a string) or the client's capabilities (an object), -32022 with the
// versions spoken here when it names another revision.
std::expected<StatelessClient, RequestError> stateless_client(const common::Json& params);

// The JSON array of the stateless revisions spoken here.
common::Json stateless_versions();

}  // namespace mcp
