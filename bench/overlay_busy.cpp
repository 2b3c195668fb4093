// What `busy` costs the request thread: charging the current activity, moving the
// generation on, reading the language and building the text, handing the text to the main
// queue and restarting the hide countdown. Goal: at most 50 µs (median).
//
// The language is read from a desktop in this process (as the system's language list is
// read in-process on a Mac) and, for comparison, over the desktop's socket. The countdown
// here is 20 ms instead of six seconds, so that its timer hides now and then during a long
// run; what `busy` does is the same. The main queue is served by a thread of its own, as the
// event loop would.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "computer/ffi/appkit.h"
#include "computer/ui/overlay.h"
#include "computer/ui/overlay_screen.h"
#include "platform/sim/in_process_desktop.h"
#include "sim/desktop.h"
#include "sim/socket_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The panels' own cost belongs to the main thread; this screen only counts.
class CountingScreen final : public computer::ui::OverlayScreen {
  public:
    void show_panel(const std::string&) override { ++shows; }
    void hide_panel() override {}
    void show_highlight(const computer::ffi::Rect&) override {}
    void hide_highlight() override {}
    std::atomic<std::uint64_t> shows{0};
};

struct World {
    World() {
        std::string pattern = (fs::temp_directory_path() / "bench-busy-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        ::setenv("KOV_HOME", (folder / "home").c_str(), 1);
        desktop = std::move(*sim::Desktop::from_scene(
            std::string(NIVRA_SOURCE_DIR) + "/tests/scenes/small.json", folder.string()));
        server = std::move(*sim::SocketServer::start(*desktop, (folder / "d.sock").string()));
        ::setenv("KOV_SIM_SOCKET", (folder / "d.sock").c_str(), 1);
        main_loop = std::thread([this] {
            while (!stopping)
                computer::ffi::serve_main_queue_until(std::chrono::steady_clock::now() + 10ms);
        });
        computer::ui::OverlaySetup setup;
        setup.hide_delay = 20ms;
        overlay =
            std::make_unique<computer::ui::Overlay>(screen, computer::ui::stop_registry(), setup);
    }
    ~World() {
        overlay.reset();
        stopping = true;
        main_loop.join();
    }

    fs::path folder;
    std::unique_ptr<sim::Desktop> desktop;
    std::unique_ptr<sim::SocketServer> server;
    CountingScreen screen;
    std::atomic<bool> stopping{false};
    std::thread main_loop;
    std::unique_ptr<computer::ui::Overlay> overlay;
};

World& world() {
    static World* w = new World;
    return *w;
}

void run_busy(benchmark::State& state) {
    World& w = world();
    int n = 0;
    for (auto _ : state) {
        w.overlay->busy("kov", "Notes", "bench", "t1",
                        ++n % 2 ? "Clicking “Save”" : "Typing “hello”");
    }
}

void BM_BusyLanguageInProcess(benchmark::State& state) {
    platform::sim::use_in_process_desktop(world().desktop.get());
    run_busy(state);
}

void BM_BusyLanguageOverTheSocket(benchmark::State& state) {
    platform::sim::use_in_process_desktop(nullptr);
    run_busy(state);
}

// Repetitions give the median.
BENCHMARK(BM_BusyLanguageInProcess)
    ->Iterations(2000)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyLanguageOverTheSocket)
    ->Iterations(2000)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
