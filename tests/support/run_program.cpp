#include "support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace test_support {

namespace {

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace

std::string bin(const std::string& name) { return std::string(NIVRA_BIN_DIR) + "/" + name; }

RunResult run_program(const std::vector<std::string>& argv, const RunOptions& options) {
    namespace fs = std::filesystem;
    char dir_template[] = "/tmp/nivra-run-XXXXXX";
    fs::path dir = ::mkdtemp(dir_template);
    fs::path in_path = dir / "in", out_path = dir / "out", err_path = dir / "err";
    std::ofstream(in_path, std::ios::binary) << options.input;

    int dead_pipe[2] = {-1, -1};
    if (options.close_stdout) {
        if (::pipe(dead_pipe) != 0) std::abort();
        ::close(dead_pipe[0]);
    }

    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open(in_path.c_str(), O_RDONLY);
        int out = options.close_stdout ? dead_pipe[1]
                                       : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const auto& [key, value] : options.env) ::setenv(key.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    if (options.close_stdout) ::close(dead_pipe[1]);

    RunResult result;
    auto deadline = std::chrono::steady_clock::now() + options.timeout;
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    fs::remove_all(dir);
    return result;
}

}  // namespace test_support
