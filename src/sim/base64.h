// Base64 (standard alphabet, "=" padding, no line breaks) for pictures on the wire.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sim {

std::string base64_encode(std::string_view bytes);
// Nothing when `text` is not padded standard Base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace sim
