// nivra-mcp (or its helper stand-in) as a child process of a test, spoken to line by line.
// Every process started here is ended by its own id when its owner goes. One test thread.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/child_process.h"
#include "common/file_descriptor.h"
#include "common/json.h"

namespace mcp_test {

class McpProcess {
  public:
    McpProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env)
        : child_(start(argv, env)) {}
    McpProcess(const McpProcess&) = delete;
    McpProcess& operator=(const McpProcess&) = delete;
    ~McpProcess() { stop(); }

    pid_t pid() const { return child_.pid(); }

    void write_raw(const std::string& bytes) {
        (void)common::write_all(child_.standard_input().get(), bytes);
    }
    void write_line(const std::string& line) { write_raw(line + "\n"); }
    void send(const common::Json& message) { write_line(common::to_json(message)); }

    // The next line, parsed; none at end of output or after `timeout`.
    std::optional<common::Json> read(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        auto line = read_line(timeout);
        if (!line) return std::nullopt;
        auto parsed = common::parse_json(*line);
        if (!parsed) throw std::runtime_error("not JSON: " + *line);
        return *parsed;
    }

    std::optional<std::string> read_line(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            const int from_child = child_.standard_output().get();
            pollfd p{from_child, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0) continue;
            char chunk[65536];
            const ssize_t got = ::read(from_child, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            buffer_.append(chunk, std::size_t(got));
        }
    }

    void close_input() { child_.standard_input().reset(); }
    void close_output() { child_.standard_output().reset(); }

    // The exit status once the process ended by itself within `timeout`; -1 after a signal,
    // none when it still runs.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout) {
        auto status = child_.wait_for(timeout);
        if (!status) return std::nullopt;
        return status->exit_code.value_or(-1);
    }

    void stop() { child_.end(std::chrono::seconds(5)); }

  private:
    // Standard error stays the test's own, so the server's diagnostics show in its log.
    static common::ChildProcess start(const std::vector<std::string>& argv,
                                      const std::map<std::string, std::string>& env) {
        common::EnvironmentChanges environment;
        for (const auto& [key, value] : env) environment[key] = value;
        auto started = common::ChildProcess::start(
            common::ChildSetup{.path = argv.at(0),
                               .arguments = std::vector<std::string>(argv.begin() + 1, argv.end()),
                               .environment = std::move(environment),
                               .input = common::ChildStream::pipe(),
                               .output = common::ChildStream::pipe()});
        if (!started) throw std::runtime_error(started.error().render());
        return std::move(*started);
    }

    common::ChildProcess child_;
    std::string buffer_;
};

// The process ids of `pid`'s children, from every one of its threads.
inline std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream list(task.path() / "children");
        pid_t child;
        while (list >> child) children.push_back(child);
    }
    return children;
}

// Waits (up to 5 s) until `pid` has ended with all its threads (a zombie's main thread shows
// as ended while its other threads still hold its files open).
inline void wait_until_ended(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    for (int i = 0; i < 500; ++i) {
        std::ifstream stat(proc + "/stat");
        std::string id, name, state;
        if (!(stat >> id >> name >> state)) return;
        std::error_code error;
        auto threads = std::distance(std::filesystem::directory_iterator(proc + "/task", error),
                                     std::filesystem::directory_iterator());
        if (state == "Z" && threads <= 1) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace mcp_test
