// A whole capture over the desktop's socket: a window of a web page with 20400 elements, so
// the walk stops at the 20000-visit limit with the tree text at its size limit, no
// screenshot. Every element costs one round trip to the simulated desktop, served in this
// process on its own threads. The goal is under one second per capture.
#include <benchmark/benchmark.h>

#include <string>

#include "common/json.h"
#include "computer/mac/apps.h"
#include "computer/mac/get_state.h"
#include "computer/mac/state_store.h"
#include "support/served_desktop.h"

namespace {

using common::Json;

// 400 rows, each a group of 49 bare groups and one link whose line takes about 250 bytes:
// the visit limit ends the walk after some 392 rows, with the text just under its limit.
Json big_page_scene() {
    const std::string title(190, 'x');
    Json row_children = Json::array();
    row_children.push_back({{"generate", {{"count", 49}, {"template", {{"role", "AXGroup"}}}}}});
    row_children.push_back({{"role", "AXLink"},
                            {"title", "Link {n} " + title},
                            {"description", "Opens story {n} in place"}});
    Json rows = {
        {"generate",
         {{"count", 400}, {"template", {{"role", "AXGroup"}, {"children", row_children}}}}}};
    Json window = {
        {"id", 9001},
        {"title", "Big page"},
        {"frame", {0, 25, 1440, 800}},
        {"elements",
         {{{"role", "AXWebArea"}, {"title", "Page"}, {"children", Json::array({rows})}}}}};
    Json app = {{"name", "Big"},
                {"bundle_id", "com.example.big"},
                {"pid", 901},
                {"windows", Json::array({window})}};
    return {{"front", "com.example.big"}, {"apps", Json::array({app})}};
}

void BM_CaptureOverSocket(benchmark::State& state) {
    static test_support::ServedDesktop scene(test_support::built_from(big_page_scene()));
    if (!scene.ready()) {
        state.SkipWithError(scene.error().c_str());
        return;
    }
    computer::mac::StateStore store;
    const computer::mac::AppInfo app{
        .name = "Big", .bundle_id = "com.example.big", .aliases = {}, .pid = 901};
    std::size_t text = 0;
    std::int64_t elements = 0;
    bool truncated = false;
    for (auto _ : state) {
        auto result = computer::mac::get_state(
            store, {"bench", app},
            {.window = std::nullopt, .screenshot = false, .max_elements = 5000});
        if (!result) {
            state.SkipWithError(result.error().render().c_str());
            return;
        }
        text = (*result)["tree"].get<std::string>().size();
        elements = (*result)["elements"].get<std::int64_t>();
        truncated = (*result)["truncated"].get<bool>();
    }
    state.counters["tree_bytes"] = double(text);
    state.counters["elements"] = double(elements);
    state.counters["truncated"] = truncated ? 1 : 0;
}
BENCHMARK(BM_CaptureOverSocket)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
