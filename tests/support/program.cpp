#include "support/program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
    common::FileDescriptor read_end;
    common::FileDescriptor write_end;
};

std::optional<Pipe> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    return Pipe{common::FileDescriptor(fds[0]), common::FileDescriptor(fds[1])};
}

// A file of its own for the child's standard error, already unlinked: nothing is left
// behind, and this process reads it with pread, never moving the offset the child writes at.
common::FileDescriptor unlinked_file() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nivra-err-XXXXXX").string();
    common::FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.valid()) ::unlink(pattern.c_str());
    return fd;
}

// This process's environment with `changes` applied, as posix_spawn takes it.
std::vector<std::string> environment_with(const Environment& changes) {
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!changes.contains(text.substr(0, text.find('=')))) out.push_back(text);
    }
    for (const auto& [name, value] : changes) out.push_back(name + "=" + value);
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

ExitStatus status_of(int raw) {
    ExitStatus status;
    if (WIFEXITED(raw)) status.code = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) status.signal = WTERMSIG(raw);
    return status;
}

// The file actions and attributes of one spawn, destroyed on every path.
class Spawn {
  public:
    Spawn() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
        // A child gets the signals a shell would give it, whatever this process ignores or
        // blocks.
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~Spawn() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;

    void give(int fd, int as) { ::posix_spawn_file_actions_adddup2(&actions_, fd, as); }
    void open(int as, const std::string& path, int flags) {
        ::posix_spawn_file_actions_addopen(&actions_, as, path.c_str(), flags, 0600);
    }
    int run(pid_t& pid, std::vector<std::string> argv, std::vector<std::string> env) {
        std::vector<char*> args = pointers(argv), envp = pointers(env);
        return ::posix_spawn(&pid, args[0], &actions_, &attributes_, args.data(), envp.data());
    }

  private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
};

}  // namespace

std::string bin(const std::string& name) {
    return std::string(NIVRA_BIN_DIR) + "/" + name;
}

Program::Program(ProgramSetup setup) {
    start(setup);
}

Program::Program(const std::vector<std::string>& argv, const Environment& env) {
    ProgramSetup setup;
    setup.argv = argv;
    setup.env = env;
    start(setup);
}

Program::~Program() {
    finish();
}

void Program::start(const ProgramSetup& setup) {
    static std::once_flag ignore_sigpipe;
    std::call_once(ignore_sigpipe, [] { ::signal(SIGPIPE, SIG_IGN); });
    if (setup.argv.empty()) {
        error_ = "no program given";
        return;
    }
    Spawn spawn;
    std::optional<Pipe> in, out;
    if (setup.input_file.empty()) {
        in = make_pipe();
        if (in) spawn.give(in->read_end.get(), 0);
    } else {
        spawn.open(0, setup.input_file, O_RDONLY);
    }
    if (setup.output_file.empty()) {
        out = make_pipe();
        if (out) spawn.give(out->write_end.get(), 1);
        if (out && setup.output_closed) out->read_end.reset();
    } else {
        spawn.open(1, setup.output_file, O_WRONLY | O_CREAT | O_TRUNC);
    }
    err_file_ = unlinked_file();
    if ((setup.input_file.empty() && !in) || (setup.output_file.empty() && !out) ||
        !err_file_.valid()) {
        error_ = std::string("cannot make the child's pipes: ") + std::strerror(errno);
        return;
    }
    spawn.give(err_file_.get(), 2);
    const int failed = spawn.run(pid_, setup.argv, environment_with(setup.env));
    if (failed != 0) {
        pid_ = 0;
        error_ = "cannot start " + setup.argv[0] + ": " + std::strerror(failed);
        return;
    }
    if (in) to_child_ = std::move(in->write_end);
    if (out) from_child_ = std::move(out->read_end);
}

bool Program::write_line(std::string_view line) {
    if (!to_child_.valid()) return false;
    std::string text(line);
    text += '\n';
    return common::write_all(to_child_.get(), text).has_value();
}

std::optional<std::string> Program::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        if (!from_child_.valid()) return std::nullopt;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{from_child_.get(), POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char chunk[65536];
        const ssize_t got = ::read(from_child_.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            from_child_.reset();
            if (buffer_.empty()) return std::nullopt;
            return std::exchange(buffer_, {});  // a last line without its "\n"
        }
        buffer_.append(chunk, std::size_t(got));
    }
}

void Program::close_input() {
    to_child_.reset();
}

std::string Program::err() const {
    struct stat st {};
    if (!err_file_.valid() || ::fstat(err_file_.get(), &st) != 0) return {};
    std::string text(std::size_t(st.st_size), '\0');
    const ssize_t got = ::pread(err_file_.get(), text.data(), text.size(), 0);
    text.resize(got > 0 ? std::size_t(got) : 0);
    return text;
}

bool Program::reap_if_ended() {
    if (exit_) return true;
    if (pid_ <= 0) return false;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) != pid_) return false;
    exit_ = status_of(raw);
    pid_ = 0;
    return true;
}

ExitStatus Program::reap_blocking() {
    if (exit_ || pid_ <= 0) return exit_.value_or(ExitStatus{});
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    exit_ = status_of(raw);
    pid_ = 0;
    return *exit_;
}

std::optional<ExitStatus> Program::wait(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!reap_if_ended()) {
        if (pid_ <= 0 || Clock::now() >= deadline) return exit_;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return exit_;
}

ExitStatus Program::terminate() {
    if (reap_if_ended() || pid_ <= 0) return exit_.value_or(ExitStatus{});
    ::kill(pid_, SIGTERM);
    if (auto ended = wait(std::chrono::seconds(1))) return *ended;
    return kill();
}

ExitStatus Program::kill() {
    if (reap_if_ended() || pid_ <= 0) return exit_.value_or(ExitStatus{});
    ::kill(pid_, SIGKILL);
    return reap_blocking();
}

ExitStatus Program::finish(std::chrono::milliseconds grace) {
    close_input();
    if (auto ended = wait(grace)) return *ended;
    return terminate();
}

}  // namespace test_support
