// Reading and writing 1 MB requests and responses with the helper's own JSON reader and
// writer. Three shapes:
//   - a request carrying 1 MB of text to type (the largest requests the daemon sends),
//   - a state response: tree text at its limit, a few hundred elements and a screenshot in
//     Base64 (the largest responses the helper writes),
//   - a worst case made only of small objects, where building the values dominates.
// Each is paired with the same work done by nlohmann::json (parse, dump) in the same run,
// the reference the helper's reader and writer are held to.
#include <benchmark/benchmark.h>

#include <string>

#include "common/json.h"

namespace {

constexpr std::size_t kMegabyte = 1 << 20;

std::string typing_request() {
    std::string text;
    while (text.size() < kMegabyte) {
        text +=
            "Dear team,\\n\\tthe \\\"quarterly\\\" numbers are in: caf\xC3\xA9 "
            "\xE6\x97\xA5\xE6\x9C\xAC "
            "\\u00e9 \\ud83d\\ude00 and more plain words to type into the document. ";
    }
    return R"({"args":{"app":"com.apple.TextEdit","state_id":"s12","text":")" + text +
           R"("},"id":7,"op":"tool","operator":"kov","session":"sess-1","tool":"computer_type","turn":"t3"})";
}

std::string state_response() {
    std::string text = R"({"id":7,"ok":true,"result":{"app":"Safari","elements":[)";
    for (int i = 0; i < 400; ++i) {
        if (i) text += ",";
        text += R"({"frame":{"h":24.0,"w":120.5,"x":)" + std::to_string(i) +
                R"(.25,"y":48.0},"index":)" + std::to_string(i) + R"(,"role":"AXButton"})";
    }
    text += R"(],"screenshot":{"data":")";
    const char base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < 800 * 1024; ++i) text.push_back(base64[(i * 7919) % 64]);
    text += R"(","height":800,"scale":1.6,"width":1280},"state_id":"s13","tree":")";
    while (text.size() < kMegabyte - 100)
        text += R"(  [12] button \"Reload this page\" (enabled)\n)";
    text += R"(","truncated":false}})";
    return text;
}

std::string small_objects() {
    std::string text = "{\"items\":[";
    for (int i = 0; text.size() < kMegabyte; ++i) {
        if (i) text += ",";
        text += "{\"frame\":{\"h\":24.0,\"w\":120.5,\"x\":" + std::to_string(i) +
                ".25,\"y\":48.0},\"index\":" + std::to_string(i) +
                ",\"role\":\"AXButton\",\"title\":\"Button number " + std::to_string(i) + "\"}";
    }
    return text + "]}";
}

using MakeText = std::string (*)();

void read(benchmark::State& state, MakeText make) {
    const std::string text = make();
    for (auto _ : state) {
        auto value = common::parse_json(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void read_reference(benchmark::State& state, MakeText make) {
    const std::string text = make();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void write(benchmark::State& state, MakeText make) {
    const common::Json value = *common::parse_json(make());
    std::string out;
    for (auto _ : state) {
        out.clear();
        common::write_json(out, value);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

// As the helper's own callers use it: a fresh string each time.
void write_fresh(benchmark::State& state, MakeText make) {
    const common::Json value = *common::parse_json(make());
    std::size_t size = 0;
    for (auto _ : state) {
        std::string out = common::to_json(value);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void write_reference(benchmark::State& state, MakeText make) {
    const nlohmann::json value = nlohmann::json::parse(make());
    std::size_t size = 0;
    for (auto _ : state) {
        std::string out = value.dump();
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

BENCHMARK_CAPTURE(read, TypingRequest, typing_request)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_reference, TypingRequest, typing_request)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, TypingRequest, typing_request)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_fresh, TypingRequest, typing_request)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_reference, TypingRequest, typing_request)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read, StateResponse, state_response)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_reference, StateResponse, state_response)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, StateResponse, state_response)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_fresh, StateResponse, state_response)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_reference, StateResponse, state_response)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read, SmallObjects, small_objects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_reference, SmallObjects, small_objects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, SmallObjects, small_objects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_fresh, SmallObjects, small_objects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_reference, SmallObjects, small_objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
