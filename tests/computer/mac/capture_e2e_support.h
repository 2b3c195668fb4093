// End-to-end harness for the capture tests: a simulated desktop started from a scene as its
// own process, the real helper talking JSON lines to it, and the person's control verbs.
// Every process started here is ended by its own id when its owner goes. One test thread.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/file_descriptor.h"
#include "common/json.h"

extern char** environ;

namespace capture_e2e {

namespace fs = std::filesystem;

// A child process with its standard input and output on pipes, read line by line.
class LineProcess {
  public:
    LineProcess(const std::vector<std::string>& argv,
                const std::map<std::string, std::string>& env = {}, bool server = false)
        : server_(server) {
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
    LineProcess(const LineProcess&) = delete;
    LineProcess& operator=(const LineProcess&) = delete;
    ~LineProcess() { stop(); }

    void write_line(const std::string& line) {
        (void)common::write_all(to_child_.get(), line + "\n");
    }
    // The next line without its "\n"; none at end of output or after `timeout`.
    std::optional<std::string> read_line(
        std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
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
            if (got <= 0) {
                if (buffer_.empty()) return std::nullopt;
                return std::exchange(buffer_, {});  // a last line without its "\n"
            }
            buffer_.append(chunk, std::size_t(got));
        }
    }
    // Waits for the process to end by itself; its exit status, or -1 after a signal.
    int wait_for_exit() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Ends input, then the process (by its id) if it has not ended on its own; a server
    // that never ends by itself is sent SIGTERM at once.
    void stop() {
        if (pid_ <= 0) return;
        to_child_.reset();
        if (server_) ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return;
            }
            if (i == 50) ::kill(pid_, SIGTERM);
            ::usleep(20000);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

  private:
    bool server_ = false;
    pid_t pid_ = 0;
    common::FileDescriptor to_child_;
    common::FileDescriptor from_child_;
    std::string buffer_;
};

inline std::string bin(const std::string& name) {
    return std::string(NIVRA_BIN_DIR) + "/" + name;
}

inline fs::path scene_path(const std::string& name) {
    return fs::path(NIVRA_SOURCE_DIR) / "tests" / "computer" / "mac" / "scenes" / name;
}

// A scratch folder with the desktop's root, the helper's home and its temporary folder.
class Scratch {
  public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "capture-e2e-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        fs::create_directories(path_ / "root");
        fs::create_directories(path_ / "home");
        fs::create_directories(path_ / "tmp");
    }
    // The helper's temporary folder; made only by a capture that needs it.
    fs::path helper_tmp() const { return path_ / "tmp" / "helper"; }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    // The capture folders ("kov-cu-...") left in the helper's temporary folder.
    std::vector<std::string> left_capture_dirs() const {
        std::vector<std::string> names;
        if (!fs::exists(helper_tmp())) return names;
        for (const auto& entry : fs::directory_iterator(helper_tmp())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

  private:
    fs::path path_;
};

// A desktop served from `scene`, and one helper connected to it.
class DesktopAndHelper {
  public:
    explicit DesktopAndHelper(const std::string& scene,
                              std::map<std::string, std::string> helper_env = {})
        : socket_((scratch_.path() / "desktop.sock").string()),
          desktop_({bin("nivra-sim-desktop"), "--scene", scene_path(scene).string(), "--socket",
                    socket_, "--root", (scratch_.path() / "root").string()},
                   {}, /*server=*/true) {
        ready_ = desktop_.read_line(std::chrono::seconds(20))
                     .value_or("")
                     .starts_with("KOV_SIM_SOCKET=");
        if (ready_) {
            helper_env.emplace("KOV_SIM_SOCKET", socket_);
            helper_env.emplace("KOV_HOME", (scratch_.path() / "home").string());
            helper_env.emplace("TMPDIR", scratch_.helper_tmp().string());
            helper_.emplace(std::vector<std::string>{bin("nivra-screen-helper"), "__computer"},
                            helper_env);
        }
    }

    bool ready() const { return ready_; }
    const Scratch& scratch() const { return scratch_; }
    const std::string& socket() const { return socket_; }

    // One request to the helper; its response as JSON (null when none came).
    common::Json request(const common::Json& line) {
        helper_->write_line(common::to_json(line));
        auto answer = helper_->read_line();
        if (!answer) return nullptr;
        auto parsed = common::parse_json(*answer);
        return parsed ? *parsed : common::Json(nullptr);
    }

    // A `computer_get_state` call; the response's "result", or its "error" text as a string.
    common::Json get_state(common::Json args, const std::string& session = "e2e") {
        const common::Json response = request({{"id", ++next_id_},
                                               {"op", "tool"},
                                               {"tool", "computer_get_state"},
                                               {"session", session},
                                               {"args", std::move(args)}});
        if (response.is_object() && response.value("ok", false)) return response["result"];
        if (response.is_object() && response.contains("error")) return response["error"];
        return nullptr;
    }

    // A control verb of the person, answered by the desktop itself: the answer's value (0 for
    // a plain success), or none when the desktop refused it.
    std::optional<common::Json> person(const common::Json& request) {
        LineProcess client(
            {bin("nivra-sim"), "--socket", socket_, "call", common::to_json(request)});
        const std::string out = client.read_line(std::chrono::seconds(20)).value_or("");
        if (client.wait_for_exit() != 0) return std::nullopt;
        if (out.empty()) return common::Json(0);
        auto parsed = common::parse_json(out);
        return parsed ? std::optional<common::Json>(*parsed) : std::nullopt;
    }

  private:
    Scratch scratch_;
    std::string socket_;
    LineProcess desktop_;
    std::optional<LineProcess> helper_;
    bool ready_ = false;
    int next_id_ = 0;
};

}  // namespace capture_e2e
