#include "mcp/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

extern char** environ;

namespace mcp {

namespace {

// How long a child whose input was closed gets to exit by itself. An idle helper exits at
// once; one still inside an operation finishes it first, which this bounds.
constexpr auto kExitGrace = std::chrono::seconds(2);

common::Result<std::pair<common::FileDescriptor, common::FileDescriptor>> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return common::fail(common::Error::with_errno("cannot make a pipe", errno));
    }
    return std::pair{common::FileDescriptor(fds[0]), common::FileDescriptor(fds[1])};
}

class SpawnActions {
  public:
    SpawnActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

struct Reaped {
    bool ended = false;
    std::optional<int> exit_code;  // none after a signal
};

Reaped reap(pid_t pid) {
    int status = 0;
    pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got < 0 && errno == ECHILD) return {true, std::nullopt};
    if (got != pid) return {};
    if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
    return {true, std::nullopt};
}

}  // namespace

common::Result<HelperProcess> HelperProcess::start(const std::string& program,
                                                   const std::vector<std::string>& arguments) {
    auto [child_input, input] = TRY(make_pipe());
    auto [output, child_output] = TRY(make_pipe());

    SpawnActions actions;
    if (!actions.ok())
        return common::fail(common::Error("cannot start " + program, "out of memory"));
    ::posix_spawn_file_actions_adddup2(actions.get(), child_input.get(), 0);
    ::posix_spawn_file_actions_adddup2(actions.get(), child_output.get(), 1);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    int spawned =
        ::posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
    if (spawned != 0) {
        return common::fail(common::Error::from_errno(spawned).context("cannot start " + program));
    }
    return HelperProcess(pid, std::move(input), std::move(output));
}

HelperProcess::HelperProcess(pid_t pid, common::FileDescriptor input, common::FileDescriptor output)
    : pid_(pid),
      input_(std::move(input)),
      output_(std::move(output)),
      reader_(output_.get(), false) {}

HelperProcess::HelperProcess(HelperProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      reader_(std::move(other.reader_)) {}

HelperProcess& HelperProcess::operator=(HelperProcess&& other) noexcept {
    if (this != &other) {
        end();
        pid_ = std::exchange(other.pid_, 0);
        input_ = std::move(other.input_);
        output_ = std::move(other.output_);
        reader_ = std::move(other.reader_);
    }
    return *this;
}

HelperProcess::~HelperProcess() {
    end();
}

std::optional<int> HelperProcess::end() {
    input_.reset();
    output_.reset();
    if (pid_ <= 0) return std::nullopt;
    const pid_t pid = std::exchange(pid_, 0);
    const auto deadline = std::chrono::steady_clock::now() + kExitGrace;
    for (;;) {
        if (Reaped reaped = reap(pid); reaped.ended) return reaped.exit_code;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
}

common::Status HelperProcess::send(std::string_view line) {
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    return common::write_all(input_.get(), bytes);
}

std::optional<std::string> HelperProcess::read_line() {
    std::string line;
    if (reader_.next(line) != LineReader::Outcome::line) return std::nullopt;
    return line;
}

bool HelperProcess::ended() {
    pollfd wanted{output_.get(), POLLIN, 0};
    return ::poll(&wanted, 1, 0) != 0;
}

}  // namespace mcp
