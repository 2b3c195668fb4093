// Cost of the checks before every foreground action, over the desktop's socket: the window
// hit test and the person guard's first pass, on a desktop of 50 windows (the target's
// window, 47 windows of other applications behind it, the Dock and the menu bar).
//   - a point in the target's window clear of everything else (one window list);
//   - a point under the Dock's strip (the list, plus the process path and bundle read that
//     tell the Dock apart);
// the guard passes at once (the person has been idle for an hour). Its pauses are behaviour
// and not measured.
//
//   build/bench/bench_input_guards
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "computer/ffi/quartz.h"
#include "computer/mac/hit_test.h"
#include "computer/mac/person_guard.h"
#include "platform/sim/in_process_desktop.h"
#include "sim/desktop.h"
#include "sim/scene.h"
#include "sim/socket_server.h"

namespace {

namespace fs = std::filesystem;

constexpr pid_t kTarget = 501;

common::Json fifty_windows() {
    common::Json apps = common::Json::array();
    apps.push_back({{"name", "Notes"},
                    {"bundle_id", "com.example.notes"},
                    {"pid", kTarget},
                    {"windows", {{{"title", "Shopping"}, {"frame", {100, 100, 600, 760}}}}}});
    for (int a = 0; a < 47; ++a) {
        apps.push_back(
            {{"name", "App " + std::to_string(a)},
             {"bundle_id", "com.example.bench" + std::to_string(a)},
             {"windows", {{{"title", "Document"}, {"frame", {800 + a, 100 + a, 400, 300}}}}}});
    }
    apps.push_back({{"name", "Dock"},
                    {"bundle_id", "com.apple.dock"},
                    {"path", "/System/Library/CoreServices/Dock.app"},
                    {"windows",
                     {{{"title", "Dock"},
                       {"frame", {0, 830, 1440, 70}},
                       {"layer", 20},
                       {"accessible", false}}}}});
    apps.push_back({{"name", "Window Server"},
                    {"executable", "/System/Library/WindowServer"},
                    {"windows",
                     {{{"title", "Menubar"},
                       {"frame", {0, 0, 1440, 25}},
                       {"layer", 24},
                       {"accessible", false}}}}});
    return common::Json{{"front", "com.example.notes"}, {"apps", apps}};
}

class ServedDesktop {
  public:
    ServedDesktop() {
        std::string pattern = (fs::temp_directory_path() / "bench-input-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        fs::create_directories(folder_ / "root");
        auto model = sim::build_scene(fifty_windows(), (folder_ / "root").string());
        if (!model) {
            error_ = model.error().render();
            return;
        }
        desktop_ = std::make_unique<sim::Desktop>(std::move(*model));
        auto server = sim::SocketServer::start(*desktop_, (folder_ / "desktop.sock").string());
        if (!server) {
            error_ = server.error().render();
            return;
        }
        server_ = std::move(*server);
        ::setenv("KOV_SIM_SOCKET", server_->path().c_str(), 1);
        platform::sim::use_in_process_desktop(nullptr);
    }
    ~ServedDesktop() {
        server_.reset();
        desktop_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    const std::string& error() const { return error_; }

  private:
    fs::path folder_;
    std::unique_ptr<sim::Desktop> desktop_;
    std::unique_ptr<sim::SocketServer> server_;
    std::string error_;
};

void checks_at(benchmark::State& state, computer::ffi::Point at) {
    ServedDesktop desktop;
    if (!desktop.error().empty()) {
        state.SkipWithError(desktop.error().c_str());
        return;
    }
    computer::mac::GuardSenses senses{[] { return false; },
                                      computer::ffi::seconds_since_last_input};
    if (!computer::mac::hit_test(kTarget, at) || !computer::mac::person_guard(senses)) {
        state.SkipWithError("the checks refused the action");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(computer::mac::hit_test(kTarget, at));
        benchmark::DoNotOptimize(computer::mac::person_guard(senses));
    }
}

void BM_ChecksInTheTargetsWindow(benchmark::State& state) {
    checks_at(state, {400, 500});
}
void BM_ChecksUnderTheDock(benchmark::State& state) {
    checks_at(state, {400, 850});
}

BENCHMARK(BM_ChecksInTheTargetsWindow)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ChecksUnderTheDock)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
