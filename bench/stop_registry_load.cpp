// Reading "computer-stops.json" as the first tool call of a process does, for registries of
// 10 000 to 100 000 Stops (the file can hold that many when written by an older or a foreign
// process: the helper itself clears it past 1024). The read must grow linearly with the
// file; 100 000 Stops should read in well under 0.2 s. A check with the file unchanged since
// it was read looks at the file's stamp alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/clock.h"
#include "computer/ui/stop_registry.h"
#include "computer/ui/stop_registry_file.h"

namespace {

// A registry in the form the helper writes, half the Stops with a turn, half without, plus
// an ignored member and an array-form Stop now and then, as an older writer may have left.
std::string registry_text(int stops) {
    std::string text = "{";
    for (int i = 0; i < stops; ++i) {
        if (i) text += ',';
        text += "\"session-" + std::to_string(i) + "\":";
        switch (i % 4) {
            case 0:
                text += "{\"turn\":\"turn-" + std::to_string(i) + "\",\"at\":1700000000}";
                break;
            case 1:
                text += "{\"turn\":null,\"at\":1700000001}";
                break;
            case 2:
                text += "{\"at\":1700000002,\"note\":[1,{\"a\":2}],\"turn\":\"t\"}";
                break;
            default:
                text += "[\"t\",1700000003]";
                break;
        }
    }
    return text + "}";
}

void BM_ParseStops(benchmark::State& state) {
    const std::string text = registry_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto stops = computer::ui::parse_stops(text);
        if (!stops || stops->size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the registry did not read back whole");
            break;
        }
        benchmark::DoNotOptimize(stops);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetComplexityN(state.range(0));
}

// A configuration home of its own holding a registry of `stops` Stops, removed at the end.
class HomeWithRegistry {
  public:
    explicit HomeWithRegistry(int stops)
        : path_(std::filesystem::temp_directory_path() /
                ("nivra-bench-stops-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
        std::ofstream(path_ / computer::ui::kStopsFileName, std::ios::binary)
            << registry_text(stops);
    }
    ~HomeWithRegistry() { std::filesystem::remove_all(path_); }

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The first check of a process, file read included, as the first tool call pays it.
void BM_FirstCheckLoadsTheFile(benchmark::State& state) {
    const HomeWithRegistry home(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        computer::ui::StopRegistry registry(common::real_clock(), [&] { return home.path(); });
        benchmark::DoNotOptimize(registry.is_stopped("session-0", "turn-0"));
    }
}

// Every later check of a process, with the file unchanged since it was read: a look at the
// file's stamp, no read. A tool call pays this before it acts.
void BM_CheckOfAnUnchangedFile(benchmark::State& state) {
    const HomeWithRegistry home(static_cast<int>(state.range(0)));
    computer::ui::StopRegistry registry(common::real_clock(), [&] { return home.path(); });
    (void)registry.is_stopped("session-0", "turn-0");
    for (auto _ : state) benchmark::DoNotOptimize(registry.is_stopped("session-0", "turn-0"));
}

BENCHMARK(BM_ParseStops)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_FirstCheckLoadsTheFile)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckOfAnUnchangedFile)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
