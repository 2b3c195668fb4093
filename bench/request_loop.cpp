// Throughput of the request loop on pipelined small requests, and the resident memory of an
// idle helper. Runs the real binary: 200 000 unknown-op lines of about 90 bytes from a file,
// answers to a file, each answer written and flushed on its own.
//
//   build/bench/bench_request_loop [path-to-nivra-screen-helper]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "support/program.h"

namespace {

constexpr int kRequests = 200000;

std::string request_file() {
    std::string path = "/tmp/nivra-bench-requests.jsonl";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kRequests; ++i) {
        out << "{\"id\":" << i
            << ",\"op\":\"no_such_operation\",\"session\":\"sess-0042\",\"turn\":\"t-7\","
               "\"args\":{\"app\":\"Safari\"}}\n";
    }
    return path;
}

double run_once(const std::string& helper, const std::string& input) {
    auto start = std::chrono::steady_clock::now();
    test_support::ProgramSetup setup;
    setup.argv = {helper, "__computer"};
    setup.input_file = input;
    setup.output_file = "/tmp/nivra-bench-answers.jsonl";
    test_support::Program run(setup);
    const auto status = run.wait(std::chrono::minutes(5));
    if (!status || status->code != 0) std::fprintf(stderr, "helper failed\n");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

long idle_resident_kib(const std::string& helper) {
    test_support::ProgramSetup setup;
    setup.argv = {helper, "__computer"};
    setup.output_file = "/dev/null";
    test_support::Program idle(setup);
    idle.write_line(R"({"id":1,"op":"x"})");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long kib = resident_kib(idle.pid());
    idle.finish();
    return kib;
}

}  // namespace

int main(int argc, char** argv) {
    std::string helper = argc > 1 ? argv[1] : test_support::bin("nivra-screen-helper");
    std::string input = request_file();
    double best = 1e9;
    for (int i = 0; i < 5; ++i) best = std::min(best, run_once(helper, input));
    std::printf("request loop: %d requests in %.3f s (best of 5): %.0f requests/s\n", kRequests,
                best, kRequests / best);
    std::printf("idle helper resident memory: %ld KiB\n", idle_resident_kib(helper));
    return 0;
}
