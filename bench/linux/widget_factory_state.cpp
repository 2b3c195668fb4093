// computer_get_state without a screenshot on the GTK 3 widget factory's first page, in this
// process: the median time of a capture, the elements the walk read, the cost per element,
// and this process's own share (its CPU time; the rest is the application's and the wait).
//
//   bench_linux_widget_factory_state [CAPTURES]     (default 50)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "computer/mac/walk.h"
#include "factory_capture.h"

namespace {

namespace ffi = computer::ffi;
namespace mac = computer::mac;

// Counts the walk's reads on their way to the accessibility interface.
class CountingSource final : public mac::AttributeSource {
  public:
    ffi::AxResult<ffi::Cf> copy_attributes(ffi::CfRef element, ffi::CfRef names) override {
        ++reads;
        return inner_.copy_attributes(element, names);
    }
    long reads = 0;

  private:
    mac::AccessibilityAttributeSource inner_;
};

}  // namespace

int main(int argc, char** argv) {
    const int captures = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    std::optional<mac::AppInfo> factory = bench_linux::widget_factory();
    if (!factory) return 1;
    mac::StateStore store;
    const mac::TargetContext context{"bench", *factory};
    const mac::GetStateRequest& request = bench_linux::kCaptureRequest;
    CountingSource source;
    mac::CaptureSetup setup;
    setup.attributes = &source;
    (void)mac::get_state(store, context, request,
                         setup);  // the first one learns the objects' kinds

    std::vector<double> wall;
    long numbered = 0;
    source.reads = 0;
    const double cpu_before = bench_linux::cpu_ms();
    for (int i = 0; i < captures; ++i) {
        auto start = std::chrono::steady_clock::now();
        auto state = mac::get_state(store, context, request, setup);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (!state) {
            std::fprintf(stderr, "capture failed: %s\n", state.error().render().c_str());
            return 1;
        }
        numbered = (*state)["elements"].get<long>();
    }
    const double cpu = (bench_linux::cpu_ms() - cpu_before) / captures;
    std::sort(wall.begin(), wall.end());
    const double median = wall[wall.size() / 2];
    const double per_capture = double(source.reads) / captures;
    std::printf("captures %d, elements read %.0f (numbered %ld)\n", captures, per_capture,
                numbered);
    std::printf("median %.1f ms (min %.1f, max %.1f), %.0f us per element\n", median, wall.front(),
                wall.back(), median * 1000 / per_capture);
    std::printf("this process's CPU %.1f ms a capture (%.0f%%), %.0f us per element\n", cpu,
                100 * cpu / median, cpu * 1000 / per_capture);
    return 0;
}
