// The request thread's own work for one small request: parse, dispatch, build the answer.
#include <benchmark/benchmark.h>

#include "computer/helper.h"

namespace {

void BM_AnswerUnknownOp(benchmark::State& state) {
    const std::string line =
        R"({"id":1234,"op":"no_such_operation","session":"sess-0042","turn":"t-7","args":{"app":"Safari"}})";
    computer::DispatcherContext context;
    for (auto _ : state) {
        auto answer = computer::helper::answer_line(context, line);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_AnswerUnknownOp);

}  // namespace

BENCHMARK_MAIN();
