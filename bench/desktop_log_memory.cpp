// The memory of a helper on its embedded desktop over a long session: 50 000
// `computer_get_state` calls without a screenshot, pipelined, with the helper's resident set
// read from /proc after 5 000 and after 50 000 answers. What the desktop keeps per call (its
// event log) is bounded, so the goal is a flat resident set: the two figures within 2 MB.
//
//   build/bench/bench_desktop_log_memory [HELPER [CALLS]]
//
// HELPER is the helper program to run (default: this build's), so an earlier build's figures
// can be taken on the same machine; CALLS the total number of calls (default 50 000).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/json.h"
#include "support/program.h"
#include "support/scratch.h"

namespace {

constexpr int kFirstMark = 5000;
constexpr int kDefaultCalls = 50000;
// Requests written ahead of the answers read.
constexpr int kAhead = 64;
constexpr double kGoalMb = 2.0;

// The resident set of `pid` in MB (of 10^6 bytes), from /proc.
double resident_mb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) * 1024 / 1e6;
    return 0;
}

std::string get_state_call(int id) {
    return common::to_json(common::Json{{"id", id},
                                        {"op", "tool"},
                                        {"tool", "computer_get_state"},
                                        {"session", "bench"},
                                        {"args", {{"app", "Settings"}, {"screenshot", false}}}});
}

}  // namespace

int main(int argc, char** argv) {
    const std::string helper_path = argc > 1 ? argv[1] : test_support::bin("nivra-screen-helper");
    const int calls = argc > 2 ? std::atoi(argv[2]) : kDefaultCalls;
    test_support::Scratch scratch;
    std::filesystem::create_directories(scratch.helper_tmp());
    // No socket: the helper brings up its embedded desktop on the default scene.
    test_support::Program helper({helper_path, "__computer"}, scratch.environment(""));
    if (!helper.started()) {
        std::fprintf(stderr, "cannot start %s: %s\n", helper_path.c_str(), helper.error().c_str());
        return 1;
    }
    double at_mark = 0;
    int written = 0;
    for (int answered = 0; answered < calls;) {
        while (written < calls && written - answered < kAhead)
            helper.write_line(get_state_call(++written));
        const std::optional<std::string> line = helper.read_line();
        if (!line || line->find("\"ok\":true") == std::string::npos) {
            std::fprintf(stderr, "call %d failed: %s\n%s", answered + 1,
                         line.value_or("no answer").c_str(), helper.err().c_str());
            return 1;
        }
        if (++answered == kFirstMark) at_mark = resident_mb(helper.pid());
    }
    const double at_end = resident_mb(helper.pid());
    std::printf("%s, embedded desktop, computer_get_state without screenshot\n",
                helper_path.c_str());
    std::printf("resident set after %6d calls: %7.2f MB\n", kFirstMark, at_mark);
    std::printf("resident set after %6d calls: %7.2f MB\n", calls, at_end);
    std::printf("growth: %.2f MB (goal: at most %.1f MB)\n", at_end - at_mark, kGoalMb);
    helper.finish();
    return 0;
}
