#include "computer/mac/screenshot_jpeg_size.h"

#include <cstddef>

namespace computer::mac {

namespace {

bool is_start_of_frame(std::uint8_t marker) {
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range
    // but are not frames.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool has_no_length(std::uint8_t marker) {
    return marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7);
}

std::uint32_t big_endian_16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 8) | bytes[at + 1];
}

}  // namespace

std::optional<JpegSize> jpeg_size(std::span<const std::uint8_t> bytes) {
    const std::size_t length = bytes.size();
    if (length < 12 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    std::size_t i = 2;
    // i + 9 < length keeps every byte read below (at most i + 8) inside the data.
    while (i + 9 < length) {
        if (bytes[i] != 0xFF) {
            ++i;
            continue;
        }
        const std::uint8_t marker = bytes[i + 1];
        if (has_no_length(marker)) {
            i += 2;
        } else if (marker == 0xFF) {
            ++i;
        } else if (is_start_of_frame(marker)) {
            return JpegSize{.width = big_endian_16(bytes, i + 7),
                            .height = big_endian_16(bytes, i + 5)};
        } else {
            i += 2 + big_endian_16(bytes, i + 2);
        }
    }
    return std::nullopt;
}

}  // namespace computer::mac
