// Running a system tool as a child process and collecting what it printed.
//
// `run_child` starts an executable with posix_spawn (no shell, so arguments reach it exactly
// as given), connects its standard input to /dev/null, captures its standard output and
// standard error in memory, and waits for it to end. Every descriptor it opens is owned by a
// `FileDescriptor` and closed on every path; the pipes are close-on-exec in the parent, so a
// second child started concurrently does not inherit them. Failing to start the tool is an
// error value; the tool's own failure (non-zero status, a signal) is a normal result for the
// caller to judge. Safe to call from any thread; calls share nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/error.h"

namespace common {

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
// current environment and waits for it to end. Errors: the pipes cannot be made, or the
// executable cannot be started ("cannot start {path}: {system error}").
Result<ChildResult> run_child(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace common
