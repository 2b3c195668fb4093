// Runs a program as a child process for end-to-end tests: standard input from bytes,
// standard output and error captured, exit status returned. Blocks until the child ends or
// the timeout passes (then the child is killed and `timed_out` is set).
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace test_support {

struct RunResult {
    int exit_code = -1;  // -1 when killed by a signal
    int signal = 0;
    bool timed_out = false;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string input;
    std::map<std::string, std::string> env;  // added to (or replacing in) the environment
    std::chrono::milliseconds timeout{60000};
    bool close_stdout = false;  // stdout is a pipe whose reader is already gone
};

RunResult run_program(const std::vector<std::string>& argv, const RunOptions& options = {});

// Path of a program built into build/bin.
std::string bin(const std::string& name);

}  // namespace test_support
