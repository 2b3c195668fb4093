// Base64 with the standard alphabet, "=" padding and no line breaks: pictures on the wire
// and on the simulated desktop's socket. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace common {

std::string base64_encode(std::span<const std::uint8_t> bytes);
// The same for bytes held as text.
std::string base64_encode(std::string_view bytes);

// Nothing when `text` is not padded standard Base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace common
