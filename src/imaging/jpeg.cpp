/*
 * Reads and writes JPEG through libjpeg-turbo, as packed RGB or as the codec's own planes. Both
 * decoders read the header and check the full and scaled sizes before they allocate the output,
 * since header and factor alone decide how much memory it takes. The scale helpers pick a
 * shrinking factor for the caller to pass to a decoder. Encoding checks the buffers against the
 * stated size first, then copies the result out of the library's own memory.
 */
#include "imaging/jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace imaging {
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

// The encoder's output comes from the library's allocator and has to go back through `tjFree`, not
// `delete`.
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

struct JpegHeader {
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
};

common::Result<JpegHeader> read_header(tjhandle handle, std::span<const std::uint8_t> jpeg) {
    if (jpeg.empty() || too_long(jpeg)) return common::fail("not a JPEG");
    JpegHeader h;
    if (tjDecompressHeader3(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &h.width,
                            &h.height, &h.subsampling, &h.colorspace) != 0) {
        return common::fail(common::Error("not a JPEG", library_error(handle)));
    }
    if (h.width <= 0 || h.height <= 0) return common::fail("not a JPEG");
    return h;
}

common::Result<PixelSize> header_size(tjhandle handle, std::span<const std::uint8_t> jpeg) {
    const JpegHeader h = TRY(read_header(handle, jpeg));
    return PixelSize{h.width, h.height};
}

// The decoded size at `factor`, refusing sizes no screen picture has.
common::Result<PixelSize> checked_output_size(PixelSize full, ScaleFactor factor) {
    // Widened before multiplying: 65535 × 65535 is about 4.29 billion, which overflows a 32-bit
    // int.
    if (static_cast<long long>(full.width) * full.height > kMaxSourcePixels) {
        return common::fail("JPEG too large to decode");
    }
    // The second limit applies to the scaled size. A 16000 × 12000 picture (192 million pixels)
    // passes the source limit, is refused at 1/1, and is accepted at 1/2 as 8000 × 6000 (48
    // million).
    const PixelSize out = scaled_size(full, factor);
    if (out.width <= 0 || out.height <= 0 ||
        static_cast<long long>(out.width) * out.height > kMaxDecodedPixels) {
        return common::fail("JPEG too large to decode");
    }
    return out;
}

// Scan limit: a progressive picture with thousands of tiny scans would otherwise take
// minutes. Warnings (a truncated file, say) still give the decoded part, as photo viewers
// do; the rest stays at the decoder's fill.
constexpr int kDecodeFlags = TJFLAG_LIMITSCANS;

// Takes the status of a decode that has just run on `handle`. The error code describes the
// handle's last error, so no other library call on it may come between.
common::Status decode_status(tjhandle handle, int status) {
    if (status == 0 || tjGetErrorCode(handle) == TJERR_WARNING) return {};
    return common::fail(common::Error("cannot decode JPEG", library_error(handle)));
}

}  // namespace

common::Result<PixelSize> jpeg_header_size(std::span<const std::uint8_t> jpeg) {
    Handle handle = TRY(decompressor());
    return header_size(handle.get(), jpeg);
}

// TJSCALED rounds up, so 1001 at 1/8 becomes (1001 + 7) / 8 = 126. The decoder rounds the same
// way, so buffers sized from this result fit its output.
PixelSize scaled_size(PixelSize size, ScaleFactor factor) {
    const tjscalingfactor f{factor.num, factor.denom};
    return {TJSCALED(size.width, f), TJSCALED(size.height, f)};
}

// Tries the factors the library offers and compares only the longer side. For 4000 × 3000 and a
// minimum of 1200, 3/8 gives 1500 and is kept, while 1/4 gives 1000 and is skipped.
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
        // Cross-multiplying compares the fractions without rounding: 3/8 beats 1/2 because 3 × 2 =
        // 6 is less than 1 × 8 = 8.
        if (candidate.num * best.denom < best.num * candidate.denom) best = candidate;
    }
    return best;
}

// Ink to light, the simple way (no colour profile): each ink darkens its channel, black
// darkens all three.
void cmyk_to_rgb(const std::vector<std::uint8_t>& cmyk, Image& image) {
    for (std::size_t i = 0, o = 0; o < image.pixels.size(); i += 4, o += 3) {
        const int white = 255 - cmyk[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            // The product is at most 255 × 255, so the division brings it back into a byte. Ink 55
            // with black 55 gives 200 × 200 / 255 = 156, rounded down.
            image.pixels[o + c] = static_cast<std::uint8_t>((255 - cmyk[i + c]) * white / 255);
        }
    }
}

// Both sides must be covered, not just the longer one. For 4000 × 3000 and a target of 1100 × 700,
// 1/4 gives 1000 × 750, which is too narrow, so 3/8 with 1500 × 1125 wins. A target larger than
// the picture rules out every shrinking factor and leaves 1/1.
ScaleFactor smallest_scale_covering(PixelSize size, PixelSize target) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    ScaleFactor best{1, 1};
    if (factors == nullptr) return best;
    for (int i = 0; i < count; ++i) {
        const ScaleFactor candidate{factors[i].num, factors[i].denom};
        if (candidate.num >= candidate.denom) continue;
        const PixelSize scaled = scaled_size(size, candidate);
        if (scaled.width < target.width || scaled.height < target.height) continue;
        if (candidate.num * best.denom < best.num * candidate.denom) best = candidate;
    }
    return best;
}

common::Result<Image> decode_jpeg(std::span<const std::uint8_t> jpeg, ScaleFactor factor) {
    Handle handle = TRY(decompressor());
    const auto [width, height, subsampling, colorspace] = TRY(read_header(handle.get(), jpeg));
    const PixelSize out = TRY(checked_output_size({width, height}, factor));
    Image image(out.width, out.height);
    // The library converts ink pictures only to ink pixels.
    const bool ink = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    std::vector<std::uint8_t> cmyk(ink ? static_cast<std::size_t>(out.width) * out.height * 4 : 0);
    // The factor itself is not passed: the library picks the largest scaling that fits the width
    // and height given, which `checked_output_size` worked out from it. The pitch of 0 means rows
    // without padding, as `Image` stores them.
    TRY(decode_status(
        handle.get(),
        tjDecompress2(handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                      ink ? cmyk.data() : image.pixels.data(), out.width, 0, out.height,
                      ink ? TJPF_CMYK : TJPF_RGB, kDecodeFlags)));
    if (ink) cmyk_to_rgb(cmyk, image);
    return image;
}

// Luma is padded to whole chroma samples, so a plane can be wider than the picture. At 4:2:0 a
// 1001 × 501 picture has a 1002 × 502 luma plane and two 501 × 251 chroma planes.
std::vector<PixelSize> plane_sizes(int width, int height, int subsampling) {
    std::vector<PixelSize> sizes;
    const int count = subsampling == TJSAMP_GRAY ? 1 : 3;
    for (int c = 0; c < count; ++c) {
        sizes.push_back(
            {tjPlaneWidth(c, width, subsampling), tjPlaneHeight(c, height, subsampling)});
    }
    return sizes;
}

common::Result<YcbcrPlanes> decode_jpeg_planes(std::span<const std::uint8_t> jpeg,
                                               ScaleFactor factor) {
    Handle handle = TRY(decompressor());
    const auto [width, height, subsampling, colorspace] = TRY(read_header(handle.get(), jpeg));
    if (colorspace != TJCS_YCbCr && colorspace != TJCS_GRAY) {
        return common::fail("JPEG colour space has no planar form");
    }
    if (subsampling < 0 || subsampling >= TJ_NUMSAMP)
        return common::fail("unknown chroma subsampling");
    const PixelSize out = TRY(checked_output_size({width, height}, factor));
    YcbcrPlanes picture{out.width, out.height, subsampling, {}};
    std::vector<unsigned char*> pointers;
    std::vector<int> strides;
    for (const PixelSize& size : plane_sizes(out.width, out.height, subsampling)) {
        // The library answers -1 for a plane size it cannot give, which must not reach the
        // allocation as a huge size_t.
        if (size.width <= 0 || size.height <= 0) return common::fail("unknown chroma subsampling");
        picture.planes.push_back(
            {size.width, size.height,
             std::vector<std::uint8_t>(static_cast<std::size_t>(size.width) * size.height)});
    }
    // The pointers reach into `picture.planes`, so no plane may be resized between here and the
    // decode.
    for (Plane& plane : picture.planes) {
        pointers.push_back(plane.pixels.data());
        strides.push_back(plane.width);
    }
    TRY(decode_status(handle.get(),
                      tjDecompressToYUVPlanes(
                          handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                          pointers.data(), out.width, strides.data(), out.height, kDecodeFlags)));
    return picture;
}

common::Result<std::vector<std::uint8_t>> encode_jpeg_planes(const YcbcrPlanes& picture,
                                                             int quality) {
    if (picture.width <= 0 || picture.height <= 0 || picture.width > 65535 ||
        picture.height > 65535 || picture.subsampling < 0 || picture.subsampling >= TJ_NUMSAMP) {
        return common::fail("cannot encode an empty picture");
    }
    const auto sizes = plane_sizes(picture.width, picture.height, picture.subsampling);
    if (sizes.size() != picture.planes.size())
        return common::fail("planes do not match the picture");
    std::vector<const unsigned char*> pointers;
    std::vector<int> strides;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const Plane& plane = picture.planes[i];
        // The library works out how much to read from the picture's size and subsampling, not from
        // the vectors, so a plane that is too short would be read past its end.
        if (plane.width != sizes[i].width || plane.height != sizes[i].height ||
            plane.pixels.size() != static_cast<std::size_t>(plane.width) * plane.height) {
            return common::fail("planes do not match the picture");
        }
        pointers.push_back(plane.pixels.data());
        strides.push_back(plane.width);
    }
    Handle handle(tjInitCompress());
    if (!handle) return common::fail("cannot start the JPEG encoder");
    // A null pointer makes the library allocate the output itself, and `size` receives the number
    // of bytes written.
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    const int status = tjCompressFromYUVPlanes(handle.get(), pointers.data(), picture.width,
                                               strides.data(), picture.height, picture.subsampling,
                                               &raw, &size, std::clamp(quality, 1, 100), 0);
    // Taken over before the status is looked at, so the buffer is freed on the error path too.
    std::unique_ptr<unsigned char, BufferFreer> owned(raw);
    if (status != 0) {
        return common::fail(common::Error("cannot encode JPEG", library_error(handle.get())));
    }
    return std::vector<std::uint8_t>(raw, raw + size);
}

common::Result<std::vector<std::uint8_t>> encode_jpeg(const Image& image, int quality) {
    return encode_rgb_jpeg(image.pixels, image.width, image.height, quality);
}

common::Result<std::vector<std::uint8_t>> encode_rgb_jpeg(std::span<const std::uint8_t> rgb,
                                                          int width, int height, int quality) {
    // `tjCompress2` gets no buffer length, so this exact match is what keeps it inside `rgb`. A 2
    // × 2 picture needs 12 bytes.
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
    // Copied because a vector cannot adopt memory from the library's allocator; `owned` frees the
    // original on return.
    return std::vector<std::uint8_t>(raw, raw + size);
}

}  // namespace imaging
