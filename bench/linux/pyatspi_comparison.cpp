// The helper's capture of the GTK 3 widget factory's window beside a pyatspi walk of the
// same showing objects reading the same attributes (bench/linux/pyatspi_walk.py, Debian's
// python3-pyatspi), on the same window one after the other: the helper's own CPU time
// (user + system of this process, which runs the helper's capture) per element returned,
// median of the captures, and how many times faster the capture is than the walk.
//
//   bench_linux_pyatspi_comparison [CAPTURES]     (default 10)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "factory_capture.h"

namespace {

namespace mac = computer::mac;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Walk {
    long objects = 0;
    double median_ms = 0;
};

// The pyatspi walk's own report: "walks N objects M median_ms T".
std::optional<Walk> pyatspi_walk(pid_t pid, int walks) {
    const std::string command = std::string("/usr/bin/python3 ") + NIVRA_BENCH_DIR +
                                "/pyatspi_walk.py " + std::to_string(pid) + " " +
                                std::to_string(walks);
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return std::nullopt;
    Walk walk;
    int read_walks = 0;
    const int fields = std::fscanf(out, "walks %d objects %ld median_ms %lf", &read_walks,
                                   &walk.objects, &walk.median_ms);
    const int status = ::pclose(out);
    if (fields != 3 || status != 0) return std::nullopt;
    return walk;
}

}  // namespace

int main(int argc, char** argv) {
    const int captures = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::optional<mac::AppInfo> factory = bench_linux::widget_factory();
    if (!factory) return 1;
    mac::StateStore store;
    const mac::TargetContext context{"bench", *factory};
    const mac::GetStateRequest& request = bench_linux::kCaptureRequest;
    (void)mac::get_state(store, context, request, {});  // the first one learns the objects

    std::vector<double> cpu_per_element, wall;
    long elements = 0;
    for (int i = 0; i < captures; ++i) {
        const double cpu_before = bench_linux::cpu_ms();
        const auto start = std::chrono::steady_clock::now();
        auto state = mac::get_state(store, context, request, {});
        const auto end = std::chrono::steady_clock::now();
        const double cpu = bench_linux::cpu_ms() - cpu_before;
        if (!state) {
            std::fprintf(stderr, "capture failed: %s\n", state.error().render().c_str());
            return 1;
        }
        elements = (*state)["elements"].get<long>();
        wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        cpu_per_element.push_back(cpu * 1000 / double(std::max(1L, elements)));
    }
    std::optional<Walk> walk = pyatspi_walk(factory->pid, captures);
    if (!walk) {
        std::fprintf(stderr, "the pyatspi walk failed (is python3-pyatspi installed?)\n");
        return 1;
    }
    const double capture_ms = median(wall);
    std::printf(
        "helper: %d captures, %ld elements returned, median %.1f ms, "
        "median CPU %.0f us per element returned\n",
        captures, elements, capture_ms, median(cpu_per_element));
    std::printf("pyatspi: %ld showing objects walked, median %.1f ms\n", walk->objects,
                walk->median_ms);
    std::printf("the capture is %.1fx as fast as the pyatspi walk\n", walk->median_ms / capture_ms);
    return 0;
}
