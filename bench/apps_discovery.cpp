// Cost of application discovery over the desktop's socket, as every tool call pays it:
//   - running_apps on a desktop of 50 applications with 5 windows each (one window list, one
//     process path and one bundle read per application);
//   - the list_apps operation on the default scene (window list plus accessibility reads).
// Each desktop is served from this process on a Unix socket; the helper side connects to it
// exactly as the real helper does.
//
//   build/bench/bench_apps_discovery
#include <benchmark/benchmark.h>

#include "computer/list_apps.h"
#include "computer/mac/apps.h"
#include "computer/mac/apps_windows.h"
#include "sim/scene.h"
#include "support/scenes.h"
#include "support/served_desktop.h"

namespace {

using test_support::ServedDesktop;

common::Result<sim::Model> fifty_apps(const std::string& root) {
    common::Json apps = common::Json::array();
    for (int a = 0; a < 50; ++a) {
        common::Json windows = common::Json::array();
        for (int w = 0; w < 5; ++w) {
            windows.push_back({{"title", "Document " + std::to_string(w)},
                               {"frame", {20 * w + a, 30 + 10 * w, 640, 480}},
                               {"focused", w == 0},
                               {"main", w == 0}});
        }
        apps.push_back({{"name", "App " + std::to_string(a)},
                        {"bundle_id", "com.example.bench" + std::to_string(a)},
                        {"windows", windows}});
    }
    return sim::build_scene(common::Json{{"apps", apps}}, root);
}

void BM_RunningApps50x5(benchmark::State& state) {
    ServedDesktop desktop(fifty_apps);
    if (!desktop.ready()) {
        state.SkipWithError(desktop.error().c_str());
        return;
    }
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<computer::mac::AppInfo> apps = computer::mac::running_apps();
        found = apps.size();
        benchmark::DoNotOptimize(apps);
    }
    state.counters["apps"] = static_cast<double>(found);
    if (found != 50) state.SkipWithError("expected 50 applications");
}
BENCHMARK(BM_RunningApps50x5)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ListAppsDefaultScene(benchmark::State& state) {
    ServedDesktop desktop(test_support::default_scene());
    if (!desktop.ready()) {
        state.SkipWithError(desktop.error().c_str());
        return;
    }
    computer::RequestContext request;
    std::size_t found = 0;
    for (auto _ : state) {
        auto listed = computer::list_apps(request);
        if (!listed) {
            state.SkipWithError(listed.error().render().c_str());
            return;
        }
        found = (*listed)["apps"].size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["apps"] = static_cast<double>(found);
}
BENCHMARK(BM_ListAppsDefaultScene)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

namespace {

// Where running_apps spends its time: the one window list, and per application one process
// path and one bundle read.
void BM_CountedWindows250(benchmark::State& state) {
    ServedDesktop desktop(fifty_apps);
    for (auto _ : state) benchmark::DoNotOptimize(computer::mac::counted_windows());
}
BENCHMARK(BM_CountedWindows250)->Unit(benchmark::kMicrosecond);

void BM_ProcessPathAndBundle(benchmark::State& state) {
    ServedDesktop desktop(fifty_apps);
    const pid_t pid = computer::mac::counted_windows().at(0).owner_pid;
    for (auto _ : state) benchmark::DoNotOptimize(computer::mac::app_for_pid(pid));
}
BENCHMARK(BM_ProcessPathAndBundle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
