#include "common/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "common/file_descriptor.h"

extern char** environ;

namespace common {

namespace {

struct Pipe {
    FileDescriptor read_end;
    FileDescriptor write_end;
};

Result<Pipe> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(Error::with_errno("cannot make a pipe", errno));
    return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

// The file actions of one spawn, destroyed on every path.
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

// Reads both pipes until each reports end of file. Reading them together keeps a child that
// fills one pipe while we wait on the other from blocking forever.
void drain(FileDescriptor& out, FileDescriptor& err, ChildResult& result) {
    std::array<char, 16384> buffer;
    while (out.valid() || err.valid()) {
        std::array<pollfd, 2> polls{{{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}}};
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            // Closing our ends lets a child still writing fail instead of blocking forever.
            out.reset();
            err.reset();
            return;
        }
        for (std::size_t i = 0; i < polls.size(); ++i) {
            if (polls[i].fd < 0 || polls[i].revents == 0) continue;
            FileDescriptor& fd = i == 0 ? out : err;
            std::string& sink = i == 0 ? result.standard_output : result.standard_error;
            ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
            if (n > 0) {
                sink.append(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fd.reset();
            }
        }
    }
}

void wait_for(pid_t pid, ChildResult& result) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return;
    }
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

Result<ChildResult> run_child(const std::string& path, const std::vector<std::string>& arguments) {
    Pipe out = TRY(make_pipe());
    Pipe err = TRY(make_pipe());

    SpawnActions actions;
    if (!actions.ok()) return fail(Error("cannot start " + path, "out of memory"));
    ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(actions.get(), out.write_end.get(), 1);
    ::posix_spawn_file_actions_adddup2(actions.get(), err.write_end.get(), 2);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The child starts with no signal blocked, whatever this thread blocks (the helper
    // waits for its stop signals on a thread of its own).
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    int spawned =
        ::posix_spawn(&pid, path.c_str(), actions.get(), &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return fail(Error::from_errno(spawned).context("cannot start " + path));
    }
    // Only the child may hold the write ends, or the reads below would never see end of file.
    out.write_end.reset();
    err.write_end.reset();

    ChildResult result;
    drain(out.read_end, err.read_end, result);
    wait_for(pid, result);
    return result;
}

}  // namespace common
