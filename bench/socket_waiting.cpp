// What waiting on the desktop's socket costs: accessibility attribute calls per second from
// one client to a desktop served in this process over its Unix socket, with the processor
// time of both ends against the wall time; and 2 000 list_apps through the helper against
// nivra-sim-desktop, with the processor time of both processes against the wall time.
// Goals: at least 50 000 attribute calls per second, processor time at most 1.2 times the
// wall time.
//
// With NIVRA_REFERENCE_BIN naming a folder of earlier builds of the programs, the list_apps
// figure is also taken from those, in turns in the same run. Figures are medians.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "computer/ffi/accessibility.h"
#include "sim/desktop.h"
#include "support/program.h"
#include "support/scenes.h"
#include "support/scratch.h"
#include "support/served_desktop.h"

namespace {

using namespace computer::ffi;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double own_cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// User and system time of a running process, from /proc.
double process_cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(field);
        if (i == 15) break;
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct Figure {
    double rate = 0;
    double cpu_per_wall = 0;
};

Figure attribute_calls(pid_t pid) {
    Cf app = ax_application_element(pid);
    ax_set_messaging_timeout(app.get(), kAxTimeoutSeconds);
    AxResult<Cf> window = ax_copy_attribute(app.get(), "AXFocusedWindow");
    if (!window) return {};
    constexpr int kCalls = 100000;
    double cpu = own_cpu_seconds();
    auto start = Clock::now();
    for (int i = 0; i < kCalls; ++i) (void)copy_string_attr(window->get(), "AXTitle");
    double wall = seconds_since(start);
    return {kCalls / wall, (own_cpu_seconds() - cpu) / wall};
}

// 2 000 list_apps, one after another, through the helper from `bin` against its desktop.
Figure list_apps(const std::string& bin) {
    test_support::Scratch scratch;
    fs::create_directories(scratch.helper_tmp());
    std::string socket = (scratch.path() / "d.sock").string();
    test_support::Program desktop({bin + "/nivra-sim-desktop", "--scene",
                                   test_support::default_scene(), "--socket", socket, "--root",
                                   scratch.root()});
    if (!desktop.read_line()) return {};
    test_support::Program helper({bin + "/nivra-screen-helper", "__computer"},
                                 scratch.environment(socket));
    helper.write_line(R"({"id":0,"op":"list_apps"})");
    helper.read_line();
    constexpr int kCalls = 2000;
    double cpu = process_cpu_seconds(desktop.pid()) + process_cpu_seconds(helper.pid());
    auto start = Clock::now();
    for (int i = 1; i <= kCalls; ++i) {
        helper.write_line(R"({"id":1,"op":"list_apps"})");
        helper.read_line();
    }
    double wall = seconds_since(start);
    double used = process_cpu_seconds(desktop.pid()) + process_cpu_seconds(helper.pid()) - cpu;
    helper.finish();
    desktop.terminate();
    return {kCalls / wall, used / wall};
}

void report(const char* what, const char* unit, const std::vector<Figure>& runs) {
    std::vector<double> rates, ratios;
    for (const Figure& f : runs) {
        rates.push_back(f.rate);
        ratios.push_back(f.cpu_per_wall);
    }
    std::printf("%-40s %9.0f %s   processor/wall %.2f\n", what, median(rates), unit,
                median(ratios));
}

}  // namespace

int main() {
    {
        test_support::ServedDesktop desktop("walk.json");
        if (!desktop.ready()) {
            std::fprintf(stderr, "%s\n", desktop.error().c_str());
            return 1;
        }
        pid_t pid = desktop.desktop().read([](const sim::Model& model) {
            for (const auto& [id, app] : model.apps)
                if (!app.windows.empty()) return id;
            return pid_t{0};
        });
        std::vector<Figure> runs;
        for (int i = 0; i < 5; ++i) runs.push_back(attribute_calls(pid));
        report("attribute calls over the socket", "per s", runs);
    }
    std::vector<std::pair<std::string, std::string>> subjects{
        {"list_apps through the helper, current", fs::path(test_support::bin("x")).parent_path()}};
    if (const char* reference = std::getenv("NIVRA_REFERENCE_BIN"))
        subjects.emplace_back("list_apps through the helper, reference", reference);
    std::vector<std::vector<Figure>> runs(subjects.size());
    for (int i = 0; i < 5; ++i)
        for (std::size_t s = 0; s < subjects.size(); ++s)
            runs[s].push_back(list_apps(subjects[s].second));
    for (std::size_t s = 0; s < subjects.size(); ++s)
        report(subjects[s].first.c_str(), "per s", runs[s]);
    return 0;
}
