// Base64 of the screenshot bytes: the standard alphabet, "=" padding, no line breaks.
// A pure function; no state.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace computer::mac {

std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace computer::mac
