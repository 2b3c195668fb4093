// The in-process screenshot thumbnail (1600 x 1000 -> 1280 x 800, quality 0.72) against the
// bare library doing the same work: DCT-scaled decode and a quality-72 encode.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

#include "computer/ffi/image.h"
#include "support/pictures.h"

namespace {

// A photograph-like picture, so the encoder has real work.
const std::vector<std::uint8_t>& noisy_photo() {
    static const std::vector<std::uint8_t> jpeg =
        test_support::jpeg_of(test_support::noisy_photo(1600, 1000), 92);
    return jpeg;
}

void BM_ThumbnailInProcess(benchmark::State& state) {
    const auto& jpeg = noisy_photo();
    for (auto _ : state) {
        auto source = computer::ffi::image_source_from_data(jpeg);
        auto thumb = computer::ffi::create_thumbnail(*source, 1280.0);
        auto out = computer::ffi::encode_jpeg(*thumb, 0.72);
        if (!out || thumb->width != 1280 || thumb->height != 800)
            state.SkipWithError("wrong thumbnail");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ThumbnailInProcess)->Unit(benchmark::kMillisecond);

void BM_BareLibraryScaledDecodeAndEncode(benchmark::State& state) {
    const auto& jpeg = noisy_photo();
    for (auto _ : state) {
        tjhandle decoder = tjInitDecompress();
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &width, &height, &subsampling,
                            &colorspace);
        const tjscalingfactor seven_eighths{7, 8};  // the smallest DCT scale still >= 1280 wide
        const int w = TJSCALED(width, seven_eighths), h = TJSCALED(height, seven_eighths);
        std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3);
        tjDecompress2(decoder, jpeg.data(), jpeg.size(), pixels.data(), w, 0, h, TJPF_RGB, 0);
        tjDestroy(decoder);
        tjhandle encoder = tjInitCompress();
        unsigned char* out = nullptr;
        unsigned long size = 0;
        tjCompress2(encoder, pixels.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 72, 0);
        benchmark::DoNotOptimize(size);
        tjFree(out);
        tjDestroy(encoder);
    }
}
BENCHMARK(BM_BareLibraryScaledDecodeAndEncode)->Unit(benchmark::kMillisecond);

// The no-decode promise: a picture within the limit only has its header read.
void BM_HeaderOnly(benchmark::State& state) {
    const auto& jpeg = noisy_photo();
    for (auto _ : state) benchmark::DoNotOptimize(computer::ffi::decoded_pixel_size(jpeg));
}
BENCHMARK(BM_HeaderOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
