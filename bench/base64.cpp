// Pictures in Base64 against coreutils' `base64` on the same bytes, in one run:
//   - encoding 16 MB: common::base64_encode in this process against `base64 -w 0` (the same
//     text, without line breaks) of a file holding the bytes, coreutils' process start (the
//     same run on an empty file) subtracted. Goal: the encoder's throughput at least
//     coreutils'.
//   - an answer with a screenshot through nivra-mcp: the CPU time nivra-mcp spends on a
//     tools/call of computer_get_state on Settings (an answer of about 121 KB, most of it the
//     picture's Base64 text), against the CPU time `base64` spends on encoding that picture's
//     90 KB of JPEG. nivra-mcp runs on this program as its helper, which answers every call
//     at once with the helper's own answer captured beforehand, so that thousands of calls
//     take seconds; the answer path is a call with the picture less the same call without it
//     (screenshot false, about 1 KB), as coreutils' start is subtracted. coreutils' figure is
//     an encoding of the picture 256 times over, divided by 256. Goal: at most 2 times. The
//     same call against the real helper is shown too.
//
// With NIVRA_REFERENCE_BIN naming a folder of an earlier build, that nivra-mcp is measured
// too, in turns with this one. Figures are medians.
//
//   build/bench/bench_base64 [calls]
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/base64.h"
#include "common/child_process.h"
#include "common/json.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kCoreutils = "/usr/bin/base64";
constexpr std::string_view kReplay = "--replay";

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double micros_since(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double micros(const timeval& t) {
    return double(t.tv_sec) * 1e6 + double(t.tv_usec);
}

// The CPU time of the children this process has reaped so far.
double children_cpu_micros() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

struct Run {
    double wall_us = 0;
    double cpu_us = 0;
};

// One `base64 -w 0 FILE` with its output thrown away.
Run coreutils_run(const std::string& file) {
    const double cpu_before = children_cpu_micros();
    const auto start = Clock::now();
    auto child = common::ChildProcess::start(common::ChildSetup{
        .path = kCoreutils, .arguments = {"-w", "0", file}, .output = common::ChildStream::null()});
    if (!child) {
        std::printf("%s\n", child.error().render().c_str());
        std::exit(1);
    }
    if (!child->wait().succeeded()) {
        std::printf("%s failed on %s\n", kCoreutils, file.c_str());
        std::exit(1);
    }
    return {micros_since(start), children_cpu_micros() - cpu_before};
}

// coreutils on `bytes` less coreutils on an empty file, runs taken in turns: the medians of
// wall and CPU time.
Run coreutils_encode(const std::string& bytes, const test_support::TempDir& dir, int runs) {
    const std::string file = (dir.path() / "bytes").string();
    const std::string empty = (dir.path() / "empty").string();
    write_file(file, bytes);
    write_file(empty, "");
    std::vector<double> wall, cpu, empty_wall, empty_cpu;
    for (int i = 0; i < runs; ++i) {
        Run full = coreutils_run(file);
        Run none = coreutils_run(empty);
        wall.push_back(full.wall_us);
        cpu.push_back(full.cpu_us);
        empty_wall.push_back(none.wall_us);
        empty_cpu.push_back(none.cpu_us);
    }
    return {median(wall) - median(empty_wall), median(cpu) - median(empty_cpu)};
}

double encoder_micros(const std::string& bytes, int runs) {
    std::vector<double> times;
    std::size_t total = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        std::string text = common::base64_encode(bytes);
        times.push_back(micros_since(start));
        total += text.size();
    }
    if (total != (bytes.size() + 2) / 3 * 4 * std::size_t(runs)) std::printf("wrong length\n");
    return median(times);
}

std::string random_bytes(std::size_t size) {
    std::mt19937_64 random(21);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = char(random());
    return bytes;
}

double megabytes_per_second(std::size_t bytes, double micros) {
    return double(bytes) / micros;
}

void compare_encoders(const std::string& bytes, const test_support::TempDir& dir) {
    const double ours = encoder_micros(bytes, 15);
    const Run theirs = coreutils_encode(bytes, dir, 15);
    std::printf(
        "encode 16 MB: base64_encode %.0f us (%.0f MB/s), coreutils %.0f us (%.0f MB/s, "
        "start subtracted): %.2fx coreutils' throughput (goal: at least 1)\n",
        ours, megabytes_per_second(bytes.size(), ours), theirs.wall_us,
        megabytes_per_second(bytes.size(), theirs.wall_us), theirs.wall_us / ours);
}

const std::string kInitialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":)"
    R"("2025-11-25","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})";
const std::string kWithPicture = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)"
                                 R"({"name":"computer_get_state","arguments":{"app":"Settings"}}})";
const std::string kWithoutPicture =
    R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)"
    R"({"name":"computer_get_state","arguments":{"app":"Settings","screenshot":false}}})";

// The helper's answer to a computer_get_state of Settings, with or without its picture.
std::string helper_answer(const std::string& helper, bool screenshot) {
    test_support::Program program({helper, "__computer"});
    program.write_line(std::string(R"({"id":1,"op":"tool","tool":"computer_get_state",)") +
                       R"("session":"bench","args":{"app":"Settings","screenshot":)" +
                       (screenshot ? "true" : "false") + "}}");
    std::optional<std::string> answer = program.read_line();
    if (!answer || !answer->starts_with(R"({"id":1,"ok":true,)")) {
        std::printf("the helper answered no state: %.200s\n", answer ? answer->c_str() : "");
        std::exit(1);
    }
    return *answer;
}

// As a helper, answers each request line with the answer in `with_picture` or, for a request
// with "screenshot":false, in `without_picture`, under the request's id.
int replay(const std::string& with_picture, const std::string& without_picture) {
    const std::string answers[] = {read_file(with_picture), read_file(without_picture)};
    constexpr std::string_view kIdPrefix = R"({"id":1,)";
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::size_t id_at = line.find(R"("id":)");
        if (id_at == std::string::npos) return 1;
        const std::size_t id_end = line.find_first_not_of("0123456789", id_at + 5);
        const std::string& answer =
            answers[line.find(R"("screenshot":false)") != std::string::npos ? 1 : 0];
        std::string out = R"({"id":)" + line.substr(id_at + 5, id_end - id_at - 5) + ",";
        out.append(answer, kIdPrefix.size());
        std::cout << out << '\n' << std::flush;
    }
    return 0;
}

// nivra-mcp from `bin_dir` on the helper program `helper`, one call at a time.
class McpServer {
  public:
    McpServer(const std::string& bin_dir, const std::string& helper)
        : program_({bin_dir + "/nivra-mcp", "--helper", helper}) {
        if (!ask(kInitialize)) std::exit(1);
        if (::clock_getcpuclockid(program_.pid(), &clock_) != 0) {
            std::printf("no CPU clock for nivra-mcp\n");
            std::exit(1);
        }
    }

    // The CPU time nivra-mcp spent on one tools/call.
    double timed_call(const std::string& request, bool picture) {
        const double before = cpu_micros();
        std::optional<std::string> answer = ask(request);
        const double spent = cpu_micros() - before;
        if (!answer || (answer->find(R"("type":"image")") != std::string::npos) != picture) {
            std::printf("nivra-mcp answered: %.200s\n", answer ? answer->c_str() : "(nothing)");
            std::exit(1);
        }
        if (picture) answer_size_ = answer->size();
        return spent;
    }

    // The size of the last answer with a picture.
    std::size_t answer_size() const { return answer_size_; }

  private:
    std::optional<std::string> ask(const std::string& line) {
        if (!program_.write_line(line)) return std::nullopt;
        return program_.read_line();
    }

    double cpu_micros() const {
        timespec now{};
        ::clock_gettime(clock_, &now);
        return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
    }

    test_support::Program program_;
    clockid_t clock_{};
    std::size_t answer_size_ = 0;
};

struct Subject {
    std::string name;
    std::string bin_dir;
};

void compare_answers(const std::vector<Subject>& subjects, const std::string& helper,
                     const test_support::TempDir& dir, int calls) {
    const std::string with_picture = helper_answer(helper, true);
    const std::string without_picture = helper_answer(helper, false);
    auto parsed = common::parse_json(with_picture);
    const std::string text = (*parsed)["result"]["images"][0]["data"].get<std::string>();
    const std::string jpeg = common::base64_decode(text).value();
    std::printf(
        "the Settings answer: %zu bytes with its picture (%zu of JPEG, %zu of Base64), "
        "%zu without\n",
        with_picture.size(), jpeg.size(), text.size(), without_picture.size());

    // One picture is over before coreutils' start has settled: its figure is a share of many.
    constexpr int kCopies = 256;
    std::string copies;
    for (int i = 0; i < kCopies; ++i) copies += jpeg;
    const std::string copies_file = (dir.path() / "copies").string();
    const std::string empty_file = (dir.path() / "empty").string();
    write_file(copies_file, copies);
    write_file(empty_file, "");

    // This program as the helper, through a script: nivra-mcp's --helper takes no arguments.
    const std::string script = (dir.path() / "replaying-helper").string();
    write_file((dir.path() / "with").string(), with_picture);
    write_file((dir.path() / "without").string(), without_picture);
    write_file(script, "#!/bin/sh\nexec '" +
                           std::filesystem::read_symlink("/proc/self/exe").string() + "' " +
                           std::string(kReplay) + " '" + (dir.path() / "with").string() + "' '" +
                           (dir.path() / "without").string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    std::vector<std::unique_ptr<McpServer>> replayed, live;
    for (const Subject& subject : subjects) {
        replayed.push_back(std::make_unique<McpServer>(subject.bin_dir, script));
        live.push_back(std::make_unique<McpServer>(subject.bin_dir, helper));
    }
    for (int i = 0; i < 20; ++i) {  // warm up each, and the desktop
        for (auto& server : replayed) server->timed_call(kWithPicture, true);
        for (auto& server : live) server->timed_call(kWithPicture, true);
    }
    // In rounds, so that every figure shares the machine's load: coreutils once, then calls
    // with and without the picture in turns, and a few calls of the real helper.
    constexpr int kRounds = 15;
    std::vector<double> coreutils_copies, coreutils_empty;
    std::vector<std::vector<double>> with(subjects.size()), without(subjects.size()),
        real(subjects.size());
    for (int round = 0; round < kRounds; ++round) {
        coreutils_copies.push_back(coreutils_run(copies_file).cpu_us);
        coreutils_empty.push_back(coreutils_run(empty_file).cpu_us);
        for (int i = 0; i < calls / kRounds; ++i) {
            for (std::size_t s = 0; s < subjects.size(); ++s) {
                with[s].push_back(replayed[s]->timed_call(kWithPicture, true));
                without[s].push_back(replayed[s]->timed_call(kWithoutPicture, false));
            }
        }
        for (int i = 0; i < 10; ++i)
            for (std::size_t s = 0; s < subjects.size(); ++s)
                real[s].push_back(live[s]->timed_call(kWithPicture, true));
    }
    const double coreutils = (median(coreutils_copies) - median(coreutils_empty)) / kCopies;
    std::printf(
        "encode the picture: base64_encode %.1f us; coreutils %.1f us CPU (a %d-th of %d "
        "copies, start subtracted)\n",
        encoder_micros(jpeg, 100), coreutils, kCopies, kCopies);
    for (std::size_t s = 0; s < subjects.size(); ++s) {
        const double path = median(with[s]) - median(without[s]);
        std::printf(
            "nivra-mcp %-9s CPU per call: %6.1f us with the picture (%zu bytes out), "
            "%5.1f us without; the picture's path %6.1f us = %.2fx coreutils (goal: at "
            "most 2); with the real helper %6.1f us\n",
            subjects[s].name.c_str(), median(with[s]), replayed[s]->answer_size(),
            median(without[s]), path, path / coreutils, median(real[s]));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && argv[1] == kReplay) return replay(argv[2], argv[3]);
    const int calls = argc > 1 ? std::atoi(argv[1]) : 2000;
    test_support::TempDir dir("nivra-bench-base64");
    ::setenv("KOV_HOME", dir.path().c_str(), 1);
    ::unsetenv("KOV_SIM_SOCKET");

    compare_encoders(random_bytes(16 << 20), dir);

    const std::string bin_dir = std::filesystem::path(test_support::bin("x")).parent_path();
    std::vector<Subject> subjects{{"current", bin_dir}};
    if (const char* reference = std::getenv("NIVRA_REFERENCE_BIN"))
        subjects.push_back({"reference", reference});
    compare_answers(subjects, bin_dir + "/nivra-screen-helper", dir, calls);
    return 0;
}
