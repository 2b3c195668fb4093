// The pixel size of a JPEG, read from its first start-of-frame marker without decoding.
//
// The scan walks the marker segments from the start of image; it never reads outside the
// bytes, whatever they hold: a segment length that points past the end, a missing frame
// marker or data that is not a JPEG at all give no size. A pure function; no state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace computer::mac {

struct JpegSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const JpegSize&) const = default;
};

std::optional<JpegSize> jpeg_size(std::span<const std::uint8_t> bytes);

}  // namespace computer::mac
