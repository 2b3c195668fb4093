/*
 * Resizes an RGB image in two passes, one per axis, with a triangle filter that widens as the
 * image shrinks: shrinking averages, enlarging interpolates between neighbours. make_filter turns
 * a pair of lengths into a table of source positions and integer weights, and resize_rows and
 * resize_columns each apply such a table along their own axis. resize_image puts the sizes in
 * range and picks the order of the passes.
 */
#include "sim/render/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sim::render {
namespace {

// Weights are fixed point, 1.0 being 16384. One output's weights add up to that, so its sum stays
// near 255 * 16384 = 4,177,920 at most, well inside 32 bits.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

// For every output position, `taps` source indices and weights summing to kWeightOne.
struct Filter {
    int taps = 0;
    std::vector<int> first;             // first source index per output (taps consecutive)
    std::vector<std::int32_t> weights;  // taps per output
};

// Both lengths must be at least 1, which resize_image ensures. Shrinking 100 to 50 gives ratio 2,
// support 2 and 5 taps.
Filter make_filter(int source_length, int target_length) {
    const double ratio = static_cast<double>(source_length) / target_length;
    const double support = std::max(1.0, ratio);
    Filter filter;
    // Never more taps than source pixels, so every tap reads inside the source.
    filter.taps = std::min(static_cast<int>(std::ceil(support * 2.0)) + 1, source_length);
    filter.first.resize(static_cast<std::size_t>(target_length));
    filter.weights.assign(static_cast<std::size_t>(target_length) * filter.taps, 0);
    std::vector<double> raw(static_cast<std::size_t>(filter.taps));
    for (int i = 0; i < target_length; ++i) {
        // Maps the output pixel's centre to source indices. At ratio 2, output 0 lands at 0.5 * 2
        // - 0.5 = 0.5, midway between pixels 0 and 1.
        const double center = (i + 0.5) * ratio - 0.5;
        // The first index strictly inside the support; a pixel exactly at its edge would weigh
        // zero.
        int first = static_cast<int>(std::floor(center - support)) + 1;
        // Near an edge the window slides inside the source. The weights still use the true centre,
        // so taps that the slide brings in from beyond the support weigh zero.
        first = std::clamp(first, 0, std::max(0, source_length - filter.taps));
        double total = 0.0;
        for (int t = 0; t < filter.taps; ++t) {
            const int j = first + t;
            const double w =
                j < source_length ? std::max(0.0, 1.0 - std::abs(j - center) / support) : 0.0;
            raw[static_cast<std::size_t>(t)] = w;
            total += w;
        }
        if (total <= 0.0) {  // a window narrower than the taps at an edge: nearest pixel
            std::fill(raw.begin(), raw.end(), 0.0);
            raw[static_cast<std::size_t>(std::clamp(static_cast<int>(std::lround(center)) - first,
                                                    0, filter.taps - 1))] = 1.0;
            total = 1.0;
        }
        // Integer weights that sum exactly to one, the rounding remainder on the largest.
        std::int32_t* out = &filter.weights[static_cast<std::size_t>(i) * filter.taps];
        // Centre 0.5 with support 2 gives raw weights 0.75, 0.75, 0.25, 0, 0. They round to 7022,
        // 7022 and 2341, one more than 16384, so the first drops to 7021. Without this correction
        // flat areas could shift in brightness.
        std::int32_t sum = 0;
        int largest = 0;
        for (int t = 0; t < filter.taps; ++t) {
            out[t] = static_cast<std::int32_t>(
                std::lround(raw[static_cast<std::size_t>(t)] / total * kWeightOne));
            sum += out[t];
            if (out[t] > out[largest]) largest = t;
        }
        out[largest] += kWeightOne - sum;
        filter.first[static_cast<std::size_t>(i)] = first;
    }
    return filter;
}

std::uint8_t clamp_round(std::int32_t accumulated) {
    return static_cast<std::uint8_t>(
        std::clamp((accumulated + kWeightOne / 2) >> kWeightBits, 0, 255));
}

// Rows: each output row mixes `taps` whole source rows; the inner loop runs over contiguous
// bytes, which the compiler vectorises.
Image resize_rows(const Image& source, int height) {
    if (height == source.height) return source;
    const Filter filter = make_filter(source.height, height);
    Image out(source.width, height);
    const std::size_t stride = source.stride();
    std::vector<std::int32_t> accumulator(stride);
    for (int y = 0; y < height; ++y) {
        // Starting from one half makes the plain shift below round to nearest, as clamp_round does
        // for columns.
        std::fill(accumulator.begin(), accumulator.end(), kWeightOne / 2);
        const std::int32_t* weights = &filter.weights[static_cast<std::size_t>(y) * filter.taps];
        for (int t = 0; t < filter.taps; ++t) {
            const std::int32_t w = weights[t];
            if (w == 0) continue;
            const std::uint8_t* row =
                &source.pixels[static_cast<std::size_t>(filter.first[static_cast<std::size_t>(y)] +
                                                        t) *
                               stride];
            for (std::size_t i = 0; i < stride; ++i) accumulator[i] += row[i] * w;
        }
        std::uint8_t* dst = &out.pixels[static_cast<std::size_t>(y) * stride];
        for (std::size_t i = 0; i < stride; ++i) {
            dst[i] = static_cast<std::uint8_t>(std::clamp(accumulator[i] >> kWeightBits, 0, 255));
        }
    }
    return out;
}

Image resize_columns(const Image& source, int width) {
    if (width == source.width) return source;
    // The weights depend on x alone, so one filter serves every row.
    const Filter filter = make_filter(source.width, width);
    Image out(width, source.height);
    const int taps = filter.taps;
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* row = &source.pixels[static_cast<std::size_t>(y) * source.stride()];
        std::uint8_t* dst = &out.pixels[static_cast<std::size_t>(y) * out.stride()];
        for (int x = 0; x < width; ++x) {
            const std::int32_t* weights = &filter.weights[static_cast<std::size_t>(x) * taps];
            const std::uint8_t* p =
                row + static_cast<std::size_t>(filter.first[static_cast<std::size_t>(x)]) * 3;
            std::int32_t r = 0, g = 0, b = 0;
            for (int t = 0; t < taps; ++t, p += 3) {
                r += p[0] * weights[t];
                g += p[1] * weights[t];
                b += p[2] * weights[t];
            }
            dst[x * 3] = clamp_round(r);
            dst[x * 3 + 1] = clamp_round(g);
            dst[x * 3 + 2] = clamp_round(b);
        }
    }
    return out;
}

}  // namespace

Image resize_image(const Image& source, int width, int height) {
    // An empty source stays empty, and sizes below 1 become 1, so make_filter gets no zero length.
    if (source.empty()) return {};
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Shrink rows first when that leaves fewer rows for the (costlier) column pass.
    if (height <= source.height) return resize_columns(resize_rows(source, height), width);
    // When rows are added, columns go first: growing 100 rows to 400, the column pass handles 100
    // rows, not 400.
    return resize_rows(resize_columns(source, width), height);
}

}  // namespace sim::render
