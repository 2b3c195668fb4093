// The bearer token that guards nivra-mcp's HTTP transport, kept in the configuration home.
//
// The token is 32 random bytes as 64 lowercase hexadecimal digits, in the file "mcp-token"
// (mode 0600, written through the private write, so it is never half-written). It is made on
// the first start and kept across starts, so a host configured once keeps working; renewing
// it replaces the file, and the old token stops working at the server's next start.
#pragma once

#include <filesystem>
#include <string>

#include "common/error.h"

namespace mcp {

inline constexpr const char* kTokenFileName = "mcp-token";

struct BearerToken {
    std::string value;
    bool created = false;  // made now (first start, or renewed): the user needs to be told
};

// The token in `home`/mcp-token, made (and `home` with it, mode 0700) when there is none,
// when the file does not hold a token, or when `renew` is set.
common::Result<BearerToken> load_or_create_token(const std::filesystem::path& home, bool renew);

// `bytes` random bytes from the system as lowercase hexadecimal digits.
common::Result<std::string> random_hex(std::size_t bytes);

}  // namespace mcp
