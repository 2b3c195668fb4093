// Child processes: one place that starts them, and running a system tool to its end.
//
// `ChildProcess` owns one running child, started with posix_spawn (no shell, so arguments
// reach it exactly as given). Each of its standard streams is this process's own, a pipe to
// this process, a file, or a descriptor the caller holds. This process's ends of the pipes are
// owned by the `ChildProcess` and close-on-exec, so a child started concurrently by another
// thread never inherits them. The object ends the child's life too: destroying it closes the
// pipes and, if the child still runs, kills it by its id and reaps it, so no zombie and no
// descriptor outlives it. The id is never signalled once the child is reaped (it may belong to
// another process by then). One thread uses one `ChildProcess`.
//
// `run_child` runs a tool to its end: its standard input is /dev/null, its standard output
// and standard error are captured in memory.
//
// Failing to start a child is an error value ("cannot start {path}: {system error}"); the
// child's own failure (a non-zero status, a signal) is a normal result for the caller to judge.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/file_descriptor.h"

namespace common {

// How a child ended; neither member is set when something else reaped it.
struct ExitStatus {
    // The exit status when the child exited; none when a signal ended it.
    std::optional<int> exit_code;
    // The signal that ended the child, when one did.
    std::optional<int> signal;

    bool succeeded() const { return exit_code == 0; }
};

// Where one of a child's standard streams goes.
struct ChildStream {
    enum class Kind { inherited, pipe, file, descriptor };
    Kind kind = Kind::inherited;
    std::string path;  // Kind::file
    int fd = -1;       // Kind::descriptor

    // This process's own stream.
    static ChildStream inherited() { return {}; }
    // A pipe to this process; its end here is the ChildProcess's.
    static ChildStream pipe() { return {Kind::pipe, {}, -1}; }
    // A file: read, for standard input; else created (mode 0600) or emptied, and written.
    static ChildStream file(std::string path) { return {Kind::file, std::move(path), -1}; }
    static ChildStream null() { return file("/dev/null"); }
    // A copy of `fd`, which stays the caller's and must be open while the child starts.
    static ChildStream descriptor(int fd) { return {Kind::descriptor, {}, fd}; }
};

// Changes to a child's environment: each name set to its value, or removed when it has none;
// the rest as this process has it when the child starts.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Every member has a default initializer, so a designated initializer names only what it
// changes (g++ warns about a member left out that has none).
struct ChildSetup {
    std::string path{};                    // the executable, and the child's argv[0]
    std::vector<std::string> arguments{};  // the rest of its argv
    EnvironmentChanges environment{};
    ChildStream input{};
    ChildStream output{};
    ChildStream error{};
    // The child starts with no signal blocked, whatever the starting thread blocks; else it
    // inherits that thread's mask.
    bool unblock_signals = false;
    // Signals whose action goes back to the default in the child, though this process
    // ignores them (an ignored signal stays ignored across exec otherwise).
    std::vector<int> default_signals{};
};

class ChildProcess {
  public:
    // Errors: a pipe cannot be made, or the child cannot be started.
    static Result<ChildProcess> start(const ChildSetup& setup);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Closes the pipes; kills and reaps the child if it still runs.
    ~ChildProcess();

    // The child's id; 0 once it has been reaped.
    pid_t pid() const { return pid_; }

    // This process's end of each stream that is a pipe (else not valid). Resetting one closes
    // it: closing the input is an end of file for the child.
    FileDescriptor& standard_input() { return input_; }
    FileDescriptor& standard_output() { return output_; }
    FileDescriptor& standard_error() { return error_; }

    // How it ended, reaping it if it has; none while it runs.
    std::optional<ExitStatus> try_wait();
    // The same, waiting up to `timeout` for it to end.
    std::optional<ExitStatus> wait_for(std::chrono::milliseconds timeout);
    // Waits for it to end.
    ExitStatus wait();

    // Sends `signal` to the child; nothing once it has been reaped.
    Status send_signal(int signal);
    // SIGKILL, and waits for it to end.
    ExitStatus kill();
    // SIGTERM; SIGKILL if it has not ended within `grace`.
    ExitStatus terminate(std::chrono::milliseconds grace);
    // Closes its input, which a child reading it takes as the end of its work, and gives it
    // `grace` to exit by itself before killing it.
    ExitStatus end(std::chrono::milliseconds grace);

  private:
    ChildProcess(pid_t pid, FileDescriptor input, FileDescriptor output, FileDescriptor error);
    void release();

    pid_t pid_ = 0;
    std::optional<ExitStatus> exit_;
    FileDescriptor input_;
    FileDescriptor output_;
    FileDescriptor error_;
};

struct ChildResult {
    // The exit status when the child exited; none when a signal ended it.
    std::optional<int> exit_code;
    // The signal that ended the child, when one did.
    std::optional<int> signal;
    std::string standard_output;  // raw bytes, not decoded
    std::string standard_error;   // raw bytes, not decoded

    bool succeeded() const { return exit_code == 0; }
};

// Runs `path` with `arguments` (not including the program name; argv[0] is `path`) in the
// current environment, with no signal blocked, and waits for it to end. Errors: the pipes
// cannot be made, or the executable cannot be started ("cannot start {path}: {system error}").
// Safe to call from any thread; calls share nothing.
Result<ChildResult> run_child(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace common
