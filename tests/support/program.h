// A program run as a child process by a test or a benchmark, talked to in lines: its
// standard input and output are pipes to this process (or files, for bulk data), and its
// standard error goes to a file of its own that can be read at any time, so a chatty child
// never blocks on it. The child is started as a common::ChildProcess, with the signals a
// shell would give it (SIGPIPE at its default), and this process's environment plus `env`.
//
// Every child is ended by its own id: `finish` (or the destructor) closes its input, gives it
// a second to end by itself, then sends SIGTERM and at last SIGKILL. Writing to a child that
// has gone is a failed write, never a signal: starting a program makes this process ignore
// SIGPIPE. One thread uses one Program.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/child_process.h"
#include "common/file_descriptor.h"

namespace test_support {

// Changes to a child's environment: each name set to its value (an empty value too), the
// rest as this process has it.
using Environment = std::map<std::string, std::string>;

struct ExitStatus {
    int code = -1;   // -1 when a signal ended the child
    int signal = 0;  // the signal that ended it, or 0
};

struct ProgramSetup {
    std::vector<std::string> argv;  // argv[0] is the program's path
    Environment env;
    std::string input_file;      // standard input read from this file instead of a pipe
    std::string output_file;     // standard output written to this file instead of a pipe
    bool output_closed = false;  // standard output a pipe whose reader has already gone
};

// The path of a program built into build/bin.
std::string bin(const std::string& name);

class Program {
  public:
    explicit Program(ProgramSetup setup);
    explicit Program(const std::vector<std::string>& argv, const Environment& env = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Whether the child runs (or ran); else why it could not start.
    bool started() const { return child_.has_value(); }
    const std::string& error() const { return error_; }
    // Its id; 0 once it has been reaped.
    pid_t pid() const { return child_ ? child_->pid() : 0; }

    // `line` and "\n" to its standard input; false once the child reads no more.
    bool write_line(std::string_view line);
    // The next line of its standard output without its "\n" (a last line may lack one);
    // none at the end of its output or after `timeout`.
    std::optional<std::string> read_line(
        std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Ends its standard input, as the end of a file would.
    void close_input();
    // What it has written to standard error so far.
    std::string err() const;

    // Waits up to `timeout` for it to end by itself; none while it still runs.
    std::optional<ExitStatus> wait(std::chrono::milliseconds timeout);
    // SIGTERM now; SIGKILL if it has not ended a second later.
    ExitStatus terminate();
    // SIGKILL now.
    ExitStatus kill();
    // Closes its input, waits `grace` for it to end by itself, then terminates it.
    ExitStatus finish(std::chrono::milliseconds grace = std::chrono::seconds(1));

  private:
    void start(const ProgramSetup& setup);

    std::optional<common::ChildProcess> child_;  // none when it could not start
    std::string error_;
    common::FileDescriptor err_file_;
    std::string buffer_;
};

}  // namespace test_support
