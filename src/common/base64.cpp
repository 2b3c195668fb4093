#include "common/base64.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace common {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two letters of every 12 bits: three bytes are two lookups.
constexpr std::array<std::array<char, 2>, 4096> kLetterPairs = [] {
    std::array<std::array<char, 2>, 4096> pairs{};
    for (std::size_t bits = 0; bits < pairs.size(); ++bits)
        pairs[bits] = {kAlphabet[bits >> 6], kAlphabet[bits & 0x3F]};
    return pairs;
}();

void put_pair(char* out, std::uint64_t bits) {
    std::memcpy(out, kLetterPairs[bits & 0xFFF].data(), 2);
}

// The four letters of the three bytes at `in`.
void put_group(char* out, const std::uint8_t* in) {
    const std::uint32_t bits =
        (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | std::uint32_t{in[2]};
    put_pair(out, bits >> 12);
    put_pair(out + 2, bits);
}

// Writes the letters of `bytes`, padded, to `out`, which has room for them.
void encode_into(std::span<const std::uint8_t> bytes, char* out) {
    const std::uint8_t* in = bytes.data();
    std::size_t left = bytes.size();
    // Two groups from one eight-byte load, while eight bytes can be read.
    for (; left >= 8; left -= 6, in += 6, out += 8) {
        std::uint64_t word;
        std::memcpy(&word, in, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = std::byteswap(word);
        put_pair(out, word >> 52);
        put_pair(out + 2, word >> 40);
        put_pair(out + 4, word >> 28);
        put_pair(out + 6, word >> 16);
    }
    for (; left >= 3; left -= 3, in += 3, out += 4) put_group(out, in);
    if (left == 0) return;
    const std::uint32_t bits =
        (std::uint32_t{in[0]} << 16) | (left == 2 ? std::uint32_t{in[1]} << 8 : 0);
    out[0] = kAlphabet[bits >> 18];
    out[1] = kAlphabet[(bits >> 12) & 0x3F];
    out[2] = left == 2 ? kAlphabet[(bits >> 6) & 0x3F] : '=';
    out[3] = '=';
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    const std::size_t length = (bytes.size() + 2) / 3 * 4;
    std::string out;
    // The room handed over may be larger than asked for (libstdc++ 12 hands over the new
    // capacity), so the length is the encoder's own.
    out.resize_and_overwrite(length, [&](char* letters, std::size_t) {
        encode_into(bytes, letters);
        return length;
    });
    return out;
}

std::string base64_encode(std::string_view bytes) {
    return base64_encode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::string> base64_decode(std::string_view text) {
    std::array<int, 256> value{};
    value.fill(-1);
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = i;
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int j = 0; j < 4; ++j) {
            unsigned char c = static_cast<unsigned char>(text[i + j]);
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                v[j] = 0;
                ++pad;
            } else if (pad > 0 || value[c] < 0) {
                return std::nullopt;
            } else {
                v[j] = value[c];
            }
        }
        std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>((n >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

}  // namespace common
