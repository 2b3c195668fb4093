// What nivra-mcp adds to a call: the round trip of a tools/call of computer_list_apps through
// nivra-mcp against the same list_apps request sent to a helper directly, both on the
// embedded default desktop. The two are measured in turns, one request at a time, so that
// both see the same machine; medians and 90th percentiles are printed.
//
//   build/bench/bench_mcp_round_trip [rounds]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// A program on two pipes, read line by line.
class Peer {
  public:
    explicit Peer(const std::vector<std::string>& argv) : child_(start(argv)) {}
    ~Peer() {
        child_.standard_input().reset();
        child_.standard_output().reset();
        child_.wait();
    }

    std::string ask(const std::string& line) {
        std::string bytes = line + "\n";
        const int to = child_.standard_input().get();
        if (::write(to, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
        for (;;) {
            if (auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string answer = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return answer;
            }
            char chunk[65536];
            ssize_t got = ::read(child_.standard_output().get(), chunk, sizeof chunk);
            if (got <= 0) {
                std::fprintf(stderr, "the peer ended\n");
                std::exit(1);
            }
            buffer_.append(chunk, std::size_t(got));
        }
    }

  private:
    static common::ChildProcess start(const std::vector<std::string>& argv) {
        auto started = common::ChildProcess::start(
            common::ChildSetup{.path = argv[0],
                               .arguments = std::vector<std::string>(argv.begin() + 1, argv.end()),
                               .input = common::ChildStream::pipe(),
                               .output = common::ChildStream::pipe()});
        if (!started) {
            std::fprintf(stderr, "cannot start %s\n", argv[0].c_str());
            std::exit(1);
        }
        return std::move(*started);
    }

    common::ChildProcess child_;
    std::string buffer_;
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1))];
}

template <typename F>
double micros(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::string bin = NIVRA_BIN_DIR;
    char home[] = "/tmp/nivra-bench-mcp-XXXXXX";
    if (::mkdtemp(home) == nullptr) return 1;
    ::setenv("KOV_HOME", home, 1);
    ::unsetenv("KOV_SIM_SOCKET");

    Peer helper({bin + "/nivra-screen-helper", "__computer"});
    Peer mcp({bin + "/nivra-mcp"});
    mcp.ask(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":)"
            R"("2025-11-25","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})");

    const std::string direct = R"({"id":1,"op":"list_apps"})";
    const std::string through = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)"
                                R"({"name":"computer_list_apps","arguments":{}}})";
    for (int i = 0; i < 200; ++i) {  // warm up both, and both desktops
        helper.ask(direct);
        mcp.ask(through);
    }
    std::vector<double> helper_us, mcp_us, added_us;
    for (int i = 0; i < rounds; ++i) {
        double h = micros([&] { helper.ask(direct); });
        double m = micros([&] { mcp.ask(through); });
        helper_us.push_back(h);
        mcp_us.push_back(m);
        added_us.push_back(m - h);
    }
    std::printf("list_apps round trip over %d rounds (microseconds)\n", rounds);
    std::printf("  helper directly:      median %8.1f   p90 %8.1f\n", percentile(helper_us, 0.5),
                percentile(helper_us, 0.9));
    std::printf("  through nivra-mcp:    median %8.1f   p90 %8.1f\n", percentile(mcp_us, 0.5),
                percentile(mcp_us, 0.9));
    std::printf(
        "  added by nivra-mcp:   median %8.1f   (difference of the medians %.1f; "
        "goal: at most 200)\n",
        percentile(added_us, 0.5), percentile(mcp_us, 0.5) - percentile(helper_us, 0.5));
    std::filesystem::remove_all(home);
    return 0;
}
