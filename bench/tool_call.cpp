// What a tool call costs the helper beyond its fixed pauses and the platform's own work, on
// the default desktop held in this process (so a platform call is a function call into the
// desktop, not a socket round trip). Goal: at most 2 ms (median) of overhead.
//   - a background click on the Settings window's "General" button with `return_state`
//     false: the Stop check, resolving the application, the label and `busy`, the
//     `state_id` check, the outline (shown and hidden through the main queue, served by a
//     thread of its own as the event loop would), the front check and tool execution;
//   - the same click answered with a fresh state of the window without screenshot;
// beside the platform's work alone for comparison: tool execution of the same click, and the
// capture. The pauses run on a manual clock and cost nothing here.
//
//   build/bench/bench_tool_call
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "common/clock.h"
#include "common/json.h"
#include "computer/ffi/appkit.h"
#include "computer/mac/apps.h"
#include "computer/mac/get_state.h"
#include "computer/mac/tool_execution.h"
#include "computer/request.h"
#include "computer/tool_call.h"
#include "computer/ui/overlay.h"
#include "computer/ui/overlay_screen.h"
#include "platform/sim/in_process_desktop.h"
#include "sim/desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using common::Json;

// The panels' own cost belongs to the main thread; this screen only counts.
class CountingScreen final : public computer::ui::OverlayScreen {
  public:
    void show_panel(const std::string&) override { ++shows; }
    void hide_panel() override {}
    void show_highlight(const computer::ffi::Rect&) override { ++outlines; }
    void hide_highlight() override {}
    std::atomic<std::uint64_t> shows{0};
    std::atomic<std::uint64_t> outlines{0};
};

struct World {
    World() {
        std::string pattern = (fs::temp_directory_path() / "bench-tool-call-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        fs::create_directories(folder / "home");
        ::setenv("KOV_HOME", (folder / "home").c_str(), 1);
        desktop = std::move(*sim::Desktop::from_default_scene(folder.string()));
        platform::sim::use_in_process_desktop(desktop.get());
        main_loop = std::thread([this] {
            while (!stopping)
                computer::ffi::serve_main_queue_until(std::chrono::steady_clock::now() + 10ms);
        });
        computer::ui::OverlaySetup setup;
        setup.hide_delay = 20ms;
        overlay =
            std::make_unique<computer::ui::Overlay>(screen, computer::ui::stop_registry(), setup);
        const Json state = call({{"app", "Settings"}, {"screenshot", false}}, "computer_get_state");
        state_id = state.value("state_id", "");
        const std::string tree = state.value("tree", "");
        general = std::stoull(tree.substr(tree.find('[', tree.find("button \"General\"")) + 1));
    }
    ~World() {
        overlay.reset();
        stopping = true;
        main_loop.join();
    }

    Json call(Json args, const std::string& tool) {
        const std::string line = common::to_json(
            Json{{"op", "tool"}, {"tool", tool}, {"session", "bench"}, {"args", std::move(args)}});
        auto request = computer::Request::parse(line);
        auto result = computer::run_tool(store, computer::RequestContext::from_request(*request),
                                         {.overlay = overlay.get(), .clock = &pauses});
        return result ? *result : Json();
    }
    Json click_args(bool return_state) const {
        return {{"app", "com.nivra.sim.settings"},
                {"state_id", state_id},
                {"element", general},
                {"screenshot", false},
                {"return_state", return_state}};
    }

    fs::path folder;
    std::unique_ptr<sim::Desktop> desktop;
    CountingScreen screen;
    std::atomic<bool> stopping{false};
    std::thread main_loop;
    std::unique_ptr<computer::ui::Overlay> overlay;
    common::ManualClock pauses;
    computer::mac::StateStore store;
    std::string state_id;
    std::uint64_t general = 0;
};

World& world() {
    static World* w = new World;
    return *w;
}

void BM_BackgroundClickWithoutState(benchmark::State& state) {
    World& w = world();
    const Json args = w.click_args(false);
    for (auto _ : state) {
        Json answer = w.call(args, "computer_click");
        if (!answer.contains("done")) state.SkipWithError("the click failed");
    }
}

void BM_BackgroundClickWithFreshState(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        // Each answer replaces the stored state; the next click quotes it.
        Json answer = w.call(w.click_args(true), "computer_click");
        if (!answer.contains("done")) state.SkipWithError("the click failed");
        w.state_id = answer.value("state_id", "");
    }
}

// The platform's part of the click alone: tool execution on the resolved application.
void BM_ClickExecutionAlone(benchmark::State& state) {
    World& w = world();
    const computer::mac::AppInfo app = **computer::mac::resolve_app("com.nivra.sim.settings");
    const computer::mac::TargetContext target{"bench", app};
    const computer::mac::ToolCall call{.store = w.store,
                                       .context = target,
                                       .guard = [] { return common::Status(); },
                                       .activate = [](const auto&, computer::ffi::CfRef) {}};
    const Json args = {{"element", w.general}};
    for (auto _ : state) {
        if (!computer::mac::execute_tool(call, "computer_click", args))
            state.SkipWithError("the click failed");
    }
}

// The capture alone.
void BM_CaptureAlone(benchmark::State& state) {
    World& w = world();
    const computer::mac::AppInfo app = **computer::mac::resolve_app("com.nivra.sim.settings");
    const computer::mac::TargetContext target{"bench", app};
    for (auto _ : state) {
        if (!computer::mac::get_state(
                w.store, target,
                {.window = std::nullopt, .screenshot = false, .max_elements = 1500}))
            state.SkipWithError("the capture failed");
    }
    w.state_id = computer::mac::lookup_state(w.store, target)->state_id;
}

#define TOOL_BENCHMARK(name)                                                            \
    BENCHMARK(name)->Iterations(300)->Repetitions(9)->ReportAggregatesOnly(true)->Unit( \
        benchmark::kMicrosecond)
TOOL_BENCHMARK(BM_BackgroundClickWithoutState);
TOOL_BENCHMARK(BM_BackgroundClickWithFreshState);
TOOL_BENCHMARK(BM_ClickExecutionAlone);
TOOL_BENCHMARK(BM_CaptureAlone);

}  // namespace

BENCHMARK_MAIN();
