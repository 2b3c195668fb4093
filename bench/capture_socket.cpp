// A whole capture over the desktop's socket: a window of a web page with 20400 elements, so
// the walk stops at the 20000-visit limit with the tree text at its size limit, no
// screenshot. Every element costs one round trip to the simulated desktop, served in this
// process on its own threads. The goal is under one second per capture.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/json.h"
#include "computer/mac/apps.h"
#include "computer/mac/get_state.h"
#include "computer/mac/state_store.h"
#include "sim/desktop.h"
#include "sim/socket_server.h"

namespace {

namespace fs = std::filesystem;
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

class ServedScene {
  public:
    ServedScene() {
        std::string pattern = (fs::temp_directory_path() / "capture-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        fs::create_directories(folder_ / "root");
        std::ofstream(folder_ / "scene.json") << common::to_json(big_page_scene());
        auto desktop = sim::Desktop::from_scene((folder_ / "scene.json").string(),
                                                (folder_ / "root").string());
        if (!desktop) throw std::runtime_error(desktop.error().render());
        desktop_ = std::move(*desktop);
        auto server = sim::SocketServer::start(*desktop_, (folder_ / "desktop.sock").string());
        if (!server) throw std::runtime_error(server.error().render());
        server_ = std::move(*server);
        ::setenv("KOV_SIM_SOCKET", server_->path().c_str(), 1);
    }
    ~ServedScene() {
        server_.reset();
        desktop_.reset();
        fs::remove_all(folder_);
    }

  private:
    fs::path folder_;
    std::unique_ptr<sim::Desktop> desktop_;
    std::unique_ptr<sim::SocketServer> server_;
};

void BM_CaptureOverSocket(benchmark::State& state) {
    static ServedScene scene;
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
