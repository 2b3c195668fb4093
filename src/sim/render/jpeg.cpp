#include "sim/render/jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace sim::render {
namespace {

// Pictures beyond these are refused before any pixel memory is taken: a forged header could
// otherwise ask for gigabytes. The input limit also bounds the decoder's own coefficient
// buffers for progressive pictures.
constexpr long long kMaxSourcePixels = 16384LL * 16384LL;
constexpr long long kMaxDecodedPixels = 100'000'000LL;

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct BufferFreer {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

std::string library_error(tjhandle handle) {
    return tjGetErrorStr2(handle);
}

common::Result<Handle> decompressor() {
    Handle handle(tjInitDecompress());
    if (!handle) return common::fail("cannot start the JPEG decoder");
    return handle;
}

// The library takes sizes as unsigned long; bigger inputs than it can address are refused.
bool too_long(std::span<const std::uint8_t> jpeg) {
    return jpeg.size() > static_cast<std::size_t>(std::numeric_limits<long>::max());
}

common::Result<PixelSize> header_size(tjhandle handle, std::span<const std::uint8_t> jpeg) {
    if (jpeg.empty() || too_long(jpeg)) return common::fail("not a JPEG");
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width,
                            &height, &subsampling, &colorspace) != 0) {
        return common::fail(common::Error("not a JPEG", library_error(handle)));
    }
    if (width <= 0 || height <= 0) return common::fail("not a JPEG");
    return PixelSize{width, height};
}

}  // namespace

common::Result<PixelSize> jpeg_header_size(std::span<const std::uint8_t> jpeg) {
    Handle handle = TRY(decompressor());
    return header_size(handle.get(), jpeg);
}

PixelSize scaled_size(PixelSize size, ScaleFactor factor) {
    const tjscalingfactor f{factor.num, factor.denom};
    return {TJSCALED(size.width, f), TJSCALED(size.height, f)};
}

ScaleFactor smallest_scale_at_least(PixelSize size, int min_longer_side) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    ScaleFactor best{1, 1};
    const int longer = std::max(size.width, size.height);
    if (factors == nullptr || longer <= min_longer_side) return best;
    for (int i = 0; i < count; ++i) {
        const ScaleFactor candidate{factors[i].num, factors[i].denom};
        // Only shrinking factors; among them the one giving the smallest result that is
        // still large enough.
        if (candidate.num >= candidate.denom) continue;
        const PixelSize scaled = scaled_size(size, candidate);
        if (std::max(scaled.width, scaled.height) < min_longer_side) continue;
        if (candidate.num * best.denom < best.num * candidate.denom) best = candidate;
    }
    return best;
}

common::Result<Image> decode_jpeg(std::span<const std::uint8_t> jpeg, ScaleFactor factor) {
    Handle handle = TRY(decompressor());
    const PixelSize full = TRY(header_size(handle.get(), jpeg));
    if (static_cast<long long>(full.width) * full.height > kMaxSourcePixels) {
        return common::fail("JPEG too large to decode");
    }
    const PixelSize out = scaled_size(full, factor);
    if (out.width <= 0 || out.height <= 0 ||
        static_cast<long long>(out.width) * out.height > kMaxDecodedPixels) {
        return common::fail("JPEG too large to decode");
    }
    Image image(out.width, out.height);
    // Scan limit: a progressive picture with thousands of tiny scans would otherwise take
    // minutes. Warnings (a truncated file, say) still give the decoded part, as photo
    // viewers do; the rest stays at the decoder's fill.
    const int flags = TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                      image.pixels.data(), out.width, 0, out.height, TJPF_RGB, flags) != 0 &&
        tjGetErrorCode(handle.get()) != TJERR_WARNING) {
        return common::fail(common::Error("cannot decode JPEG", library_error(handle.get())));
    }
    return image;
}

common::Result<std::vector<std::uint8_t>> encode_jpeg(const Image& image, int quality) {
    return encode_rgb_jpeg(image.pixels, image.width, image.height, quality);
}

common::Result<std::vector<std::uint8_t>> encode_rgb_jpeg(std::span<const std::uint8_t> rgb,
                                                          int width, int height, int quality) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        return common::fail("cannot encode an empty picture");
    }
    // The JPEG format holds at most 65535 pixels a side.
    if (width > 65535 || height > 65535) return common::fail("picture too large for JPEG");
    Handle handle(tjInitCompress());
    if (!handle) return common::fail("cannot start the JPEG encoder");
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle.get(), rgb.data(), width, 0, height, TJPF_RGB, &raw,
                                   &size, TJSAMP_420, std::clamp(quality, 1, 100), 0);
    std::unique_ptr<unsigned char, BufferFreer> owned(raw);
    if (status != 0) {
        return common::fail(common::Error("cannot encode JPEG", library_error(handle.get())));
    }
    return std::vector<std::uint8_t>(raw, raw + size);
}

}  // namespace sim::render
