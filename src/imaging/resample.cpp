// The inner loops are written for the vectoriser, which this compiler runs fully only at O3;
// resampling is the one costly step of a screenshot thumbnail besides the codec itself.
#pragma GCC optimize("O3")

#include "imaging/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace imaging {
namespace {

// Eight-bit weights keep a vertical sum (at most 255 * 256) within 16 bits, so the row loop
// works on twice as many lanes at once; the precision is ample for eight-bit pixels.
constexpr int kWeightBits = 8;
constexpr int kWeightOne = 1 << kWeightBits;

// For every output position, `taps` consecutive source indices from `first` and their
// weights, which sum to kWeightOne.
struct Filter {
    int taps = 0;
    std::vector<int> first;
    std::vector<std::uint16_t> weights;  // taps per output
};

Filter make_filter(int source_length, int target_length) {
    const double ratio = static_cast<double>(source_length) / target_length;
    const double support = std::max(1.0, ratio);
    Filter filter;
    // A tent `support` wide on each side covers at most ceil(2 * support) whole pixels; never
    // more taps than source pixels, so every tap reads inside the source.
    filter.taps = std::clamp(static_cast<int>(std::ceil(support * 2.0)), 1, source_length);
    filter.first.resize(static_cast<std::size_t>(target_length));
    filter.weights.assign(static_cast<std::size_t>(target_length) * filter.taps, 0);
    std::vector<double> raw(static_cast<std::size_t>(filter.taps));
    for (int i = 0; i < target_length; ++i) {
        const double center = (i + 0.5) * ratio - 0.5;
        int first = static_cast<int>(std::floor(center - support)) + 1;
        first = std::clamp(first, 0, source_length - filter.taps);
        double total = 0.0;
        for (int t = 0; t < filter.taps; ++t) {
            const double w = std::max(0.0, 1.0 - std::abs(first + t - center) / support);
            raw[static_cast<std::size_t>(t)] = w;
            total += w;
        }
        if (total <= 0.0) {  // a window pushed off its centre at an edge: nearest pixel
            std::fill(raw.begin(), raw.end(), 0.0);
            const int nearest = static_cast<int>(std::lround(center)) - first;
            raw[static_cast<std::size_t>(std::clamp(nearest, 0, filter.taps - 1))] = 1.0;
            total = 1.0;
        }
        // Integer weights that sum exactly to one, the rounding remainder on the largest.
        std::uint16_t* out = &filter.weights[static_cast<std::size_t>(i) * filter.taps];
        int sum = 0;
        int largest = 0;
        for (int t = 0; t < filter.taps; ++t) {
            out[t] = static_cast<std::uint16_t>(
                std::lround(raw[static_cast<std::size_t>(t)] / total * kWeightOne));
            sum += out[t];
            if (out[t] > out[largest]) largest = t;
        }
        out[largest] = static_cast<std::uint16_t>(out[largest] + kWeightOne - sum);
        filter.first[static_cast<std::size_t>(i)] = first;
    }
    return filter;
}

// Packed pixels of `channels` bytes each, rows without padding.
struct Pixels {
    const std::uint8_t* data;
    int width;
    int height;
    int channels;
    std::size_t stride() const { return static_cast<std::size_t>(width) * channels; }
};

// Weights are non-negative and sum to kWeightOne, so a rounded sum never exceeds 255.
std::uint8_t round_sum(std::uint32_t accumulated) {
    return static_cast<std::uint8_t>((accumulated + kWeightOne / 2) >> kWeightBits);
}

// One output row's vertical mix of `taps` whole source rows. The inner loop runs over
// contiguous bytes, which the compiler vectorises.
void mix_rows(const Pixels& source, const Filter& filter, int y, std::uint16_t* acc,
              std::uint8_t* out) {
    const std::size_t stride = source.stride();
    std::fill(acc, acc + stride, static_cast<std::uint16_t>(kWeightOne / 2));
    const std::uint16_t* weights = &filter.weights[static_cast<std::size_t>(y) * filter.taps];
    const auto first = static_cast<std::size_t>(filter.first[static_cast<std::size_t>(y)]);
    for (int t = 0; t < filter.taps; ++t) {
        const std::uint16_t w = weights[t];
        if (w == 0) continue;
        const std::uint8_t* row = source.data + (first + static_cast<std::size_t>(t)) * stride;
        for (std::size_t i = 0; i < stride; ++i) {
            acc[i] = static_cast<std::uint16_t>(acc[i] + row[i] * w);
        }
    }
    for (std::size_t i = 0; i < stride; ++i)
        out[i] = static_cast<std::uint8_t>(acc[i] >> kWeightBits);
}

// One row's horizontal resampling. `Taps` (0: any) and `Channels` fixed at compile time let
// the compiler unroll the common small filters.
template <int Channels, int Taps>
void mix_columns_fixed(const std::uint8_t* row, const Filter& filter, int width,
                       std::uint8_t* out) {
    const int taps = Taps > 0 ? Taps : filter.taps;
    const std::uint16_t* weights = filter.weights.data();
    const int* first = filter.first.data();
    for (int x = 0; x < width; ++x, weights += taps, out += Channels) {
        const std::uint8_t* p = row + static_cast<std::size_t>(first[x]) * Channels;
        std::uint32_t sums[Channels] = {};
        for (int t = 0; t < taps; ++t, p += Channels) {
            for (int c = 0; c < Channels; ++c) sums[c] += p[c] * weights[t];
        }
        for (int c = 0; c < Channels; ++c) out[c] = round_sum(sums[c]);
    }
}

template <int Channels>
void mix_columns(const std::uint8_t* row, const Filter& filter, int width, std::uint8_t* out) {
    switch (filter.taps) {
        case 2:
            return mix_columns_fixed<Channels, 2>(row, filter, width, out);
        case 3:
            return mix_columns_fixed<Channels, 3>(row, filter, width, out);
        case 4:
            return mix_columns_fixed<Channels, 4>(row, filter, width, out);
        default:
            return mix_columns_fixed<Channels, 0>(row, filter, width, out);
    }
}

// Whether the output may be written over the source's own pixels: every source row that a
// later output row reads must start at or after the end of the output rows written so far.
bool fits_in_place(const Filter& rows, std::size_t source_stride, std::size_t out_stride,
                   int height) {
    if (out_stride > source_stride) return false;
    for (int y = 1; y < height; ++y) {
        const auto first = static_cast<std::size_t>(rows.first[static_cast<std::size_t>(y)]);
        if (first * source_stride < static_cast<std::size_t>(y) * out_stride) return false;
    }
    return true;
}

// One pass per output row, vertical then horizontal, through a single row buffer: no
// intermediate picture, so memory traffic stays close to reading the source once. `dest`
// may be the source's own buffer when `fits_in_place` says so.
void resample(const Pixels& source, const Filter& rows, const Filter& columns, int width,
              int height, std::uint8_t* dest) {
    const std::size_t out_stride = static_cast<std::size_t>(width) * source.channels;
    std::vector<std::uint16_t> accumulator(source.stride());
    std::vector<std::uint8_t> mixed(source.stride());
    const bool same_width = width == source.width;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* target = dest + static_cast<std::size_t>(y) * out_stride;
        // With the width unchanged the vertical mix writes the output row directly.
        mix_rows(source, rows, y, accumulator.data(), same_width ? target : mixed.data());
        if (same_width) continue;
        if (source.channels == 3) {
            mix_columns<3>(mixed.data(), columns, width, target);
        } else {
            mix_columns<1>(mixed.data(), columns, width, target);
        }
    }
}

// Resamples `pixels` (a `width0` × `height0` picture of `channels` bytes a pixel) to
// `width` × `height`, in place when the shapes allow it, else into a new buffer.
std::vector<std::uint8_t> resample_buffer(std::vector<std::uint8_t>&& pixels, int width0,
                                          int height0, int channels, int width, int height) {
    const Filter rows = make_filter(height0, height);
    const Filter columns = make_filter(width0, width);
    const Pixels source{pixels.data(), width0, height0, channels};
    const std::size_t out_size = static_cast<std::size_t>(width) * channels * height;
    if (!fits_in_place(rows, source.stride(), static_cast<std::size_t>(width) * channels, height)) {
        std::vector<std::uint8_t> out(out_size);
        resample(source, rows, columns, width, height, out.data());
        return out;
    }
    // Shrinking inside the source's buffer saves touching a second picture's worth of fresh
    // memory, which costs as much as the filtering itself.
    resample(source, rows, columns, width, height, pixels.data());
    pixels.resize(out_size);
    return std::move(pixels);
}

// The picture at the new size; the caller has checked that its pixels fill it.
template <typename Picture>
Picture resized(Picture&& source, int channels, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == source.width && height == source.height) return std::move(source);
    Picture out;
    out.pixels = resample_buffer(std::move(source.pixels), source.width, source.height, channels,
                                 width, height);
    out.width = width;
    out.height = height;
    return out;
}

}  // namespace

Image resize_image(const Image& source, int width, int height) {
    return resize_image(Image(source), width, height);
}

Image resize_image(Image&& source, int width, int height) {
    if (source.empty() ||
        source.pixels.size() != source.stride() * static_cast<std::size_t>(source.height)) {
        return {};
    }
    return resized(std::move(source), 3, width, height);
}

Plane resize_plane(Plane&& source, int width, int height) {
    if (source.width <= 0 || source.height <= 0 ||
        source.pixels.size() != static_cast<std::size_t>(source.width) * source.height) {
        return {};
    }
    return resized(std::move(source), 1, width, height);
}

}  // namespace imaging
