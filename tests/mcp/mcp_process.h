// nivra-mcp (or its helper stand-in) as a child process of a test, spoken to line by line.
// Every process started here is ended by its own id when its owner goes. One test thread.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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

#include "common/file_descriptor.h"
#include "common/json.h"

extern char** environ;

namespace mcp_test {

class McpProcess {
  public:
    McpProcess(const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& env) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        to_child_.reset(in[1]);
        from_child_.reset(out[0]);
        common::FileDescriptor child_in(in[0]), child_out(out[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, child_in.get(), 0);
        posix_spawn_file_actions_adddup2(&actions, child_out.get(), 1);
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (!env.contains(entry.substr(0, entry.find('=')))) environment.push_back(entry);
        }
        for (const auto& [key, value] : env) environment.push_back(key + "=" + value);
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int spawned =
            ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
    }
    McpProcess(const McpProcess&) = delete;
    McpProcess& operator=(const McpProcess&) = delete;
    ~McpProcess() { stop(); }

    pid_t pid() const { return pid_; }

    void write_raw(const std::string& bytes) { (void)common::write_all(to_child_.get(), bytes); }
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
            pollfd p{from_child_.get(), POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0) continue;
            char chunk[65536];
            const ssize_t got = ::read(from_child_.get(), chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            buffer_.append(chunk, std::size_t(got));
        }
    }

    void close_input() { to_child_.reset(); }
    void close_output() { from_child_.reset(); }

    // The exit status once the process ended by itself within `timeout`; -1 after a signal,
    // none when it still runs.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    void stop() {
        if (pid_ <= 0) return;
        to_child_.reset();
        if (!wait_for_exit(std::chrono::seconds(5))) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

  private:
    pid_t pid_ = 0;
    common::FileDescriptor to_child_;
    common::FileDescriptor from_child_;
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
