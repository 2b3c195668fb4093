// The wire loop as the daemon starts it, against a reference loop on nlohmann::json in the
// same run: each program reads 200 000 unknown-op lines from a file and writes one answer
// per line, each written on its own, from exec to exit. The helper runs twice, with its own
// embedded desktop (as the daemon starts it) and against an external desktop that is
// already serving; an empty input shows what start and exit alone cost.
//
//   build/bench/bench_wire_loop [rounds]
//
// Rounds alternate the programs so that a busy machine slows them alike; medians are
// reported with the helper's time as a fraction of the reference's.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/child_process.h"

namespace {

constexpr int kRequests = 200000;

// The reference: the plain loop a widely used JSON library gives, one thread, the same
// answers as the helper's for these lines.
int reference_loop() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        nlohmann::json answer;
        try {
            const nlohmann::json request = nlohmann::json::parse(line);
            nlohmann::json id = nullptr;
            std::string op;
            if (request.is_object()) {
                if (auto found = request.find("id"); found != request.end()) id = *found;
                if (auto found = request.find("op"); found != request.end() && found->is_string())
                    op = found->get<std::string>();
            }
            answer = {{"error", "unknown op `" + op + "`"}, {"id", id}, {"ok", false}};
        } catch (const nlohmann::json::parse_error& e) {
            answer = {
                {"error", std::string("bad request: ") + e.what()}, {"id", nullptr}, {"ok", false}};
        }
        std::string out = answer.dump();
        out.push_back('\n');
        if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return 0;
        if (std::fflush(stdout) != 0) return 0;
    }
    return 0;
}

// A leaner reference: the library parses and writes only the values; lines are read into a
// reused buffer and answers written straight to the descriptor, as a hand-tuned loop would.
int lean_reference_loop() {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    std::string out;
    for (;;) {
        ssize_t length = ::getline(&buffer, &capacity, stdin);
        if (length < 0) break;
        std::string_view line(buffer, static_cast<std::size_t>(length));
        if (line.ends_with('\n')) line.remove_suffix(1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        out.clear();
        const nlohmann::json request = nlohmann::json::parse(line, nullptr, false);
        if (request.is_discarded()) {
            out = R"({"error":"bad request","id":null,"ok":false})";
        } else {
            std::string op;
            nlohmann::json id = nullptr;
            if (request.is_object()) {
                if (auto found = request.find("id"); found != request.end()) id = *found;
                if (auto found = request.find("op"); found != request.end() && found->is_string())
                    op = found->get<std::string>();
            }
            out = "{\"error\":" + nlohmann::json("unknown op `" + op + "`").dump() +
                  ",\"id\":" + id.dump() + ",\"ok\":false}";
        }
        out.push_back('\n');
        if (::write(1, out.data(), out.size()) != static_cast<ssize_t>(out.size())) break;
    }
    std::free(buffer);
    return 0;
}

std::string write_requests(const std::string& path, int count) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < count; ++i) {
        out << "{\"id\":" << i
            << ",\"op\":\"no_such_operation\",\"session\":\"sess-0042\",\"turn\":\"t-7\","
               "\"args\":{\"app\":\"Safari\"}}\n";
    }
    return path;
}

// Seconds from the start of `argv` to its end, reading `input` and writing `output`, with
// KOV_SIM_SOCKET set to `socket` or unset without one. The output file is emptied before the
// clock starts: freeing the last run's answers is no part of it.
double run(const std::vector<std::string>& argv, const std::string& input,
           const std::string& output, const char* socket) {
    common::FileDescriptor in(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
    common::FileDescriptor out(
        ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!in.valid() || !out.valid()) return -1;
    auto start = std::chrono::steady_clock::now();
    auto child = common::ChildProcess::start(common::ChildSetup{
        .path = argv[0],
        .arguments = std::vector<std::string>(argv.begin() + 1, argv.end()),
        .environment = {{"KOV_SIM_SOCKET",
                         socket ? std::optional<std::string>(socket) : std::nullopt}},
        .input = common::ChildStream::descriptor(in.get()),
        .output = common::ChildStream::descriptor(out.get())});
    const common::ExitStatus status = child ? child->wait() : common::ExitStatus{};
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!status.succeeded()) std::fprintf(stderr, "run failed\n");
    return seconds;
}

// An external desktop on the default scene, and the socket it serves.
struct ExternalDesktop {
    common::ChildProcess process;
    std::string socket;
};

// None when it does not start serving.
std::optional<ExternalDesktop> start_external_desktop() {
    const std::string socket = "/tmp/nivra-bench-wire-" + std::to_string(::getpid()) + ".sock";
    const std::string desktop = std::string(NIVRA_BIN_DIR) + "/nivra-sim-desktop";
    const std::string scene = std::string(NIVRA_SOURCE_DIR) + "/sim/scenes/default.json";
    auto started = common::ChildProcess::start(
        common::ChildSetup{.path = desktop,
                           .arguments = {"--scene", scene, "--socket", socket},
                           .output = common::ChildStream::pipe()});
    if (!started) return std::nullopt;
    char buffer[512];
    // "KOV_SIM_SOCKET=..." once it serves
    ssize_t n = ::read(started->standard_output().get(), buffer, sizeof buffer);
    started->standard_output().reset();
    if (n <= 0) return std::nullopt;
    return ExternalDesktop{std::move(*started), socket};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--reference-loop") return reference_loop();
    if (argc > 1 && std::string(argv[1]) == "--lean-reference-loop") return lean_reference_loop();
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
    const std::string self = "/proc/self/exe";
    char exe[4096];
    ssize_t len = ::readlink(self.c_str(), exe, sizeof exe - 1);
    if (len <= 0) return 1;
    exe[len] = '\0';

    const std::string tag = std::to_string(::getpid());
    const std::string lines = write_requests("/tmp/nivra-bench-wire-" + tag + ".jsonl", kRequests);
    const std::string empty = write_requests("/tmp/nivra-bench-wire-" + tag + "-empty.jsonl", 0);
    const std::string answers = "/tmp/nivra-bench-wire-" + tag + "-answers.jsonl";
    std::optional<ExternalDesktop> desktop = start_external_desktop();
    if (!desktop) {
        std::fprintf(stderr, "the external desktop did not start\n");
        return 1;
    }
    const std::string& socket = desktop->socket;

    const std::vector<std::string> helper = {std::string(NIVRA_BIN_DIR) + "/nivra-screen-helper",
                                             "__computer"};
    const std::vector<std::string> reference = {exe, "--reference-loop"};
    const std::vector<std::string> lean_reference = {exe, "--lean-reference-loop"};
    struct Series {
        const char* name;
        std::vector<double> seconds;
    };
    Series loop_embedded{"helper, embedded desktop", {}},
        loop_external{"helper, external desktop", {}}, loop_reference{"reference loop", {}},
        loop_lean{"lean reference loop", {}}, start_embedded{"helper, embedded desktop", {}},
        start_external{"helper, external desktop", {}}, start_reference{"reference loop", {}};
    for (int round = 0; round < rounds; ++round) {
        loop_embedded.seconds.push_back(run(helper, lines, answers, nullptr));
        loop_reference.seconds.push_back(run(reference, lines, answers, nullptr));
        loop_lean.seconds.push_back(run(lean_reference, lines, answers, nullptr));
        loop_external.seconds.push_back(run(helper, lines, answers, socket.c_str()));
        start_embedded.seconds.push_back(run(helper, empty, answers, nullptr));
        start_reference.seconds.push_back(run(reference, empty, answers, nullptr));
        start_external.seconds.push_back(run(helper, empty, answers, socket.c_str()));
    }
    (void)desktop->process.send_signal(SIGTERM);
    desktop->process.wait();

    auto report = [](const char* title, const Series& reference,
                     std::initializer_list<const Series*> all) {
        std::printf("%s (medians):\n", title);
        const double base = median(reference.seconds);
        for (const Series* s : all) {
            const double m = median(s->seconds);
            std::printf("  %-26s %8.1f ms  %.2fx the reference\n", s->name, m * 1000, m / base);
        }
    };
    std::printf("%d rounds\n", rounds);
    report("200 000 unknown-op lines, exec to exit", loop_reference,
           {&loop_embedded, &loop_external, &loop_reference, &loop_lean});
    report("the same against the lean reference", loop_lean,
           {&loop_embedded, &loop_external, &loop_lean});
    report("empty input: start and exit only", start_reference,
           {&start_embedded, &start_external, &start_reference});
    for (const auto& path : {lines, empty, answers}) std::remove(path.c_str());
    return 0;
}
