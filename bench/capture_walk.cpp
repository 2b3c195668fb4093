// The core's own cost of walking a window's tree, with the platform answered in-process from
// replies built beforehand, so only the walk's rules, the tree text and the element list are
// measured. Reports nanoseconds per visited element; the goal is under 2000.
#include <benchmark/benchmark.h>

#include "computer/mac/walk.h"
#include "computer/mac/walk_attributes.h"
#include "prebuilt_tree.h"

namespace {

namespace ffi = computer::ffi;
using capture_bench::PrebuiltTree;

void BM_WalkCore(benchmark::State& state) {
    PrebuiltTree tree(static_cast<int>(state.range(0)), 25, state.range(2) != 0);
    const ffi::Cf names = computer::mac::make_walk_attribute_names();
    std::uint64_t visits = 0;
    std::size_t elements = 0;
    for (auto _ : state) {
        computer::mac::WalkContext context;
        context.source = &tree;
        context.names = names;
        context.window_frame = computer::mac::Rect{0, 0, 1600, 1000};
        context.max_elements = computer::mac::clamp_max_elements(state.range(1));
        computer::mac::walk_tree(context, tree.window(), 0, 0);
        visits += context.visited;
        elements = context.elems.size();
        benchmark::DoNotOptimize(context.text.data());
    }
    state.counters["visits_per_walk"] = double(visits) / double(state.iterations());
    state.counters["elements"] = double(elements);
    state.counters["ns_per_visit"] = benchmark::Counter(
        double(visits), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Rows of 25 mixed controls until the text limit; and bare buttons up to 5000 elements.
BENCHMARK(BM_WalkCore)
    ->Args({200, 5000, 0})
    ->Args({800, 5000, 0})
    ->Args({40, 1500, 0})
    ->Args({400, 5000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
