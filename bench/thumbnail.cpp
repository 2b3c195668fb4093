// The in-process screenshot thumbnail (1600 x 1000 -> 1280 x 800, quality 0.72) against the
// bare library doing the same work: DCT-scaled decode and a quality-72 encode.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "computer/ffi/image.h"
#include "sim/render/image.h"
#include "sim/render/jpeg.h"

namespace {

// Something like a photograph: soft colour fields, a few sharp edges and sensor noise, so
// the encoder has real work (flat test pictures compress unrealistically well).
const std::vector<std::uint8_t>& noisy_photo() {
    static const std::vector<std::uint8_t> jpeg = [] {
        sim::render::Image image(1600, 1000);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 14.0);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const double u = x / 1600.0, v = y / 1000.0;
                double r = 120 + 90 * std::sin(u * 7.0 + v * 3.0);
                double g = 110 + 80 * std::cos(u * 4.0 - v * 9.0);
                double b = 100 + 70 * std::sin((u + v) * 11.0);
                if ((x / 97 + y / 61) % 5 == 0) r = 255 - r;  // edges
                const auto px = [&](double c) {
                    return static_cast<std::uint8_t>(std::clamp(c + noise(random), 0.0, 255.0));
                };
                image.set(x, y, {px(r), px(g), px(b)});
            }
        }
        return sim::render::encode_jpeg(image, 92).value();
    }();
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
