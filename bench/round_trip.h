// What the MCP round-trip benchmarks share: a program on two pipes spoken to line by line,
// timing, and percentiles.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/child_process.h"

namespace bench_support {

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

inline double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1))];
}

template <typename F>
double micros(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace bench_support
