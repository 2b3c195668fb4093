/*
 * Starts a child with posix_spawn and follows it until it is reaped. start() turns a ChildSetup
 * into file actions, signal attributes, argv and an environment, then hands the new pid and this
 * process's pipe ends to a ChildProcess. From there pid_ and exit_ carry the state: pid_ is
 * positive while the child is unreaped, and try_wait() or wait() sets it to 0 as it fills exit_.
 * The stopping calls and the destructor end in those two waits. run_child() goes through start,
 * drain and wait in that order.
 */
#include "common/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>
#include <utility>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace common {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait with a deadline looks whether the child has ended.
constexpr auto kWaitStep = std::chrono::milliseconds(2);

// One of posix_spawn's set-up objects (its file actions, its attributes), destroyed on every
// path.
template <typename T, int (*init)(T*), int (*destroy)(T*)>
class SpawnObject {
  public:
    SpawnObject() { ok_ = init(&object_) == 0; }
    // Destroys only what init set up; destroying an object whose init failed is undefined.
    ~SpawnObject() {
        if (ok_) destroy(&object_);
    }
    // A copy would hand the same inner storage to destroy twice.
    SpawnObject(const SpawnObject&) = delete;
    SpawnObject& operator=(const SpawnObject&) = delete;

    bool ok() const { return ok_; }
    T* get() { return &object_; }

  private:
    T object_{};
    bool ok_ = false;
};

using SpawnActions = SpawnObject<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init,
                                 ::posix_spawn_file_actions_destroy>;
using SpawnAttributes =
    SpawnObject<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

// The signal set-up `setup` asks for; the child inherits everything else.
void set_signals(SpawnAttributes& attributes, const ChildSetup& setup) {
    // posix_spawn ignores a mask or default set stored in the attributes unless its flag is set
    // too, so each block below does both.
    short flags = 0;
    if (setup.unblock_signals) {
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigmask(attributes.get(), &none);
        flags |= POSIX_SPAWN_SETSIGMASK;
    }
    if (!setup.default_signals.empty()) {
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : setup.default_signals) sigaddset(&defaults, signal);
        ::posix_spawnattr_setsigdefault(attributes.get(), &defaults);
        flags |= POSIX_SPAWN_SETSIGDEF;
    }
    ::posix_spawnattr_setflags(attributes.get(), flags);
}

// One stream of the child being started: the file action that connects it, and for a pipe
// both ends (the child's end is closed here once the child holds its copy, or the reads of
// its output would never see end of file).
struct ConnectedStream {
    FileDescriptor ours;
    FileDescriptor theirs;
};

// Only records what the child will do to put the stream at descriptor number `as`; nothing is
// opened or duplicated until posix_spawn runs. The caller must therefore keep `theirs` open until
// then. For kinds other than a pipe both ends stay invalid.
Result<ConnectedStream> connect(SpawnActions& actions, const ChildStream& stream, int as) {
    ConnectedStream connected;
    int added = 0;
    switch (stream.kind) {
        case ChildStream::Kind::inherited:
            return connected;
        case ChildStream::Kind::pipe: {
            Pipe pipe = TRY(make_pipe());
            // The child reads only its standard input, so there this process keeps the write end;
            // for output and error it keeps the read end.
            const bool child_reads = as == STDIN_FILENO;
            connected.ours = std::move(child_reads ? pipe.write_end : pipe.read_end);
            connected.theirs = std::move(child_reads ? pipe.read_end : pipe.write_end);
            // The copy made by dup2 is not close-on-exec, so it survives into the new program
            // while the original pipe ends close there.
            added = ::posix_spawn_file_actions_adddup2(actions.get(), connected.theirs.get(), as);
            break;
        }
        case ChildStream::Kind::file: {
            const int flags = as == STDIN_FILENO ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
            added = ::posix_spawn_file_actions_addopen(actions.get(), as, stream.path.c_str(),
                                                       flags, 0600);
            break;
        }
        case ChildStream::Kind::descriptor:
            added = ::posix_spawn_file_actions_adddup2(actions.get(), stream.fd, as);
            break;
    }
    // The file action calls return the error number instead of setting errno.
    if (added != 0) return fail(Error::from_errno(added));
    return connected;
}

// This process's environment with `changes` applied, as posix_spawn takes it.
std::vector<std::string> environment_with(const EnvironmentChanges& changes) {
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The name is the text before the first "=". Changed names are left out here and added
        // below, so none appears twice: with PATH set to /x and HOME given no value, the result
        // has one PATH=/x and no HOME.
        if (!changes.contains(text.substr(0, text.find('=')))) out.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) out.push_back(name + "=" + *value);
    }
    return out;
}

// Builds the null-terminated array that argv and envp need. The pointers lead into `texts`, which
// must outlive the result and must not be changed or grown while it is used.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (std::string& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

// Each value is meaningful only after its own test: a child that calls exit(3) gives exit_code 3
// and no signal, one ended by SIGKILL gives signal 9 and no exit_code.
ExitStatus status_of(int raw) {
    ExitStatus status;
    if (WIFEXITED(raw)) status.exit_code = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) status.signal = WTERMSIG(raw);
    return status;
}

// Reads both pipes until each reports end of file. Reading them together keeps a child that
// fills one pipe while we wait on the other from blocking forever.
void drain(FileDescriptor& out, FileDescriptor& err, ChildResult& result) {
    std::array<char, 16384> buffer;
    while (out.valid() || err.valid()) {
        // A closed stream's get() is -1; poll skips negative descriptors, so the other stream is
        // still waited for without limit.
        std::array<pollfd, 2> polls{{{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}}};
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            // Closing our ends lets a child still writing fail instead of blocking forever.
            out.reset();
            err.reset();
            return;
        }
        for (std::size_t i = 0; i < polls.size(); ++i) {
            // Tests for any event, not just POLLIN: a hang-up may come alone, and the read that
            // follows is what reports end of file.
            if (polls[i].fd < 0 || polls[i].revents == 0) continue;
            FileDescriptor& fd = i == 0 ? out : err;
            std::string& sink = i == 0 ? result.standard_output : result.standard_error;
            ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
            if (n > 0) {
                sink.append(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // End of file or a failed read finishes this stream; an interrupted read leaves it
                // open for the next round.
                fd.reset();
            }
        }
    }
}

}  // namespace

Result<ChildProcess> ChildProcess::start(const ChildSetup& setup) {
    const std::string cannot_start = "cannot start " + setup.path;
    SpawnActions actions;
    SpawnAttributes attributes;
    if (!actions.ok() || !attributes.ok()) return fail(Error(cannot_start, "out of memory"));
    // Holds both ends of each pipe until this function returns, which closes the child's ends
    // after the spawn, and closes everything on an early error return.
    std::array<ConnectedStream, 3> streams;
    const std::array<const ChildStream*, 3> wanted{&setup.input, &setup.output, &setup.error};
    for (int as = 0; as < 3; ++as) {
        auto connected = connect(actions, *wanted[as], as);
        if (!connected) {
            // A pipe that cannot be made says so itself; a file action is part of the start.
            if (wanted[as]->kind == ChildStream::Kind::pipe) return fail(connected.error());
            return fail(connected.error().context(cannot_start));
        }
        streams[as] = std::move(*connected);
    }
    set_signals(attributes, setup);

    // argv_texts must be complete before pointers() is called, since growing it afterwards could
    // move the strings.
    std::vector<std::string> argv_texts;
    argv_texts.reserve(setup.arguments.size() + 1);
    argv_texts.push_back(setup.path);
    argv_texts.insert(argv_texts.end(), setup.arguments.begin(), setup.arguments.end());
    std::vector<char*> argv = pointers(argv_texts);
    std::vector<std::string> environment_texts;
    std::vector<char*> environment;
    if (!setup.environment.empty()) {
        environment_texts = environment_with(setup.environment);
        environment = pointers(environment_texts);
    }
    // With no changes the child gets this process's own environment array, without a copy.
    char** envp = setup.environment.empty() ? environ : environment.data();

    pid_t pid = 0;
    // The result is the error number itself. The path is used as given, with no search through
    // PATH.
    const int spawned =
        ::posix_spawn(&pid, setup.path.c_str(), actions.get(), attributes.get(), argv.data(), envp);
    if (spawned != 0) return fail(Error::from_errno(spawned).context(cannot_start));
    return ChildProcess(pid, std::move(streams[0].ours), std::move(streams[1].ours),
                        std::move(streams[2].ours));
}

ChildProcess::ChildProcess(pid_t pid, FileDescriptor input, FileDescriptor output,
                           FileDescriptor error)
    : pid_(pid), input_(std::move(input)), output_(std::move(output)), error_(std::move(error)) {}

// Leaves `other` with pid 0 and no status, so its destructor has no child to kill.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)),
      exit_(std::exchange(other.exit_, std::nullopt)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      error_(std::move(other.error_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child held so far is killed and reaped first, so this assignment can block; the
        // check for self-assignment keeps an object from killing its own child.
        release();
        pid_ = std::exchange(other.pid_, 0);
        exit_ = std::exchange(other.exit_, std::nullopt);
        input_ = std::move(other.input_);
        output_ = std::move(other.output_);
        error_ = std::move(other.error_);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    release();
}

void ChildProcess::release() {
    input_.reset();
    output_.reset();
    error_.reset();
    if (pid_ > 0) kill();
}

// Once a status is stored it is returned again without another waitpid, as the id may by then
// belong to a different process.
std::optional<ExitStatus> ChildProcess::try_wait() {
    if (exit_ || pid_ <= 0) return exit_;
    int raw = 0;
    pid_t got = 0;
    do {
        got = ::waitpid(pid_, &raw, WNOHANG);
    } while (got < 0 && errno == EINTR);
    // With WNOHANG, 0 means the child exists and has not ended.
    if (got == 0) return std::nullopt;
    // Reaped by someone else (ECHILD): ended, how is not known.
    exit_ = got == pid_ ? status_of(raw) : ExitStatus{};
    pid_ = 0;
    return exit_;
}

std::optional<ExitStatus> ChildProcess::wait_for(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Looks before checking the deadline, so a timeout of zero still notices a child that has
        // ended.
        if (auto ended = try_wait()) return ended;
        // The pid test stops a moved-from object, which never gets a status, from looping until
        // the deadline.
        if (pid_ <= 0 || Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kWaitStep);
    }
}

// Blocks without limit; a moved-from object gets an empty status at once.
ExitStatus ChildProcess::wait() {
    if (exit_ || pid_ <= 0) return exit_.value_or(ExitStatus{});
    int raw = 0;
    pid_t got = 0;
    do {
        got = ::waitpid(pid_, &raw, 0);
    } while (got < 0 && errno == EINTR);
    exit_ = got == pid_ ? status_of(raw) : ExitStatus{};
    pid_ = 0;
    return *exit_;
}

Status ChildProcess::send_signal(int signal) {
    // Needed for more than reaped children: kill() with pid 0 would signal this process's whole
    // group.
    if (pid_ <= 0) return {};
    if (::kill(pid_, signal) != 0) return fail(Error::with_errno("cannot signal the child", errno));
    return {};
}

// A child that ended before the signal arrived keeps its own status, so the result need not show
// SIGKILL.
ExitStatus ChildProcess::kill() {
    (void)send_signal(SIGKILL);
    return wait();
}

ExitStatus ChildProcess::terminate(std::chrono::milliseconds grace) {
    (void)send_signal(SIGTERM);
    if (auto ended = wait_for(grace)) return *ended;
    return kill();
}

// Sends no signal during the grace. Nothing reads the output pipes meanwhile, so a child blocked
// on a full one uses up the grace and is killed.
ExitStatus ChildProcess::end(std::chrono::milliseconds grace) {
    input_.reset();
    if (auto ended = wait_for(grace)) return *ended;
    return kill();
}

Result<ChildResult> run_child(const std::string& path, const std::vector<std::string>& arguments) {
    ChildProcess child = TRY(ChildProcess::start(ChildSetup{.path = path,
                                                            .arguments = arguments,
                                                            .input = ChildStream::null(),
                                                            .output = ChildStream::pipe(),
                                                            .error = ChildStream::pipe(),
                                                            .unblock_signals = true}));
    ChildResult result;
    // Must come before the wait: a child stuck on a full pipe would never exit. It lasts until the
    // last copy of each write end is closed, including copies held by the child's own children.
    drain(child.standard_output(), child.standard_error(), result);
    const ExitStatus status = child.wait();
    result.exit_code = status.exit_code;
    result.signal = status.signal;
    return result;
}

}  // namespace common
