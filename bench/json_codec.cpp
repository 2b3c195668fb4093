// Reading and writing a 1 MB request/response with the helper's own JSON reader and writer.
#include <benchmark/benchmark.h>

#include <string>

#include "common/json.h"

namespace {

// A response-like document: many small objects with strings, numbers and nesting.
std::string one_megabyte_document() {
    std::string text = "{\"id\":1,\"ok\":true,\"result\":{\"elements\":[";
    for (int i = 0; text.size() < (1 << 20); ++i) {
        if (i) text += ",";
        text += "{\"frame\":{\"h\":24.0,\"w\":120.5,\"x\":" + std::to_string(i) +
                ".25,\"y\":48.0},\"index\":" + std::to_string(i) +
                ",\"role\":\"AXButton\",\"title\":\"Button number " + std::to_string(i) +
                " \\u00e9\\\"quoted\\\"\"}";
    }
    text += "],\"tree\":\"" + std::string(64 << 10, 'x') + "\"}}";
    return text;
}

void BM_ReadOneMegabyte(benchmark::State& state) {
    const std::string text = one_megabyte_document();
    for (auto _ : state) {
        auto value = common::parse_json(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadOneMegabyte)->Unit(benchmark::kMillisecond);

void BM_WriteOneMegabyte(benchmark::State& state) {
    const std::string text = one_megabyte_document();
    const common::Json value = *common::parse_json(text);
    std::string out;
    for (auto _ : state) {
        out.clear();
        common::write_json(out, value);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_WriteOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
