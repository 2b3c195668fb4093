// A program run once to its end: standard input from bytes, standard output and error
// captured, its exit status returned. Blocks until the child ends or the timeout passes
// (then the child is killed and `timed_out` is set). Input and output go through files, so a
// child is never held up by a full pipe, however much it reads or writes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/program.h"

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
    Environment env;  // added to (or replacing in) the environment
    std::chrono::milliseconds timeout{60000};
    bool close_stdout = false;  // stdout is a pipe whose reader is already gone
};

RunResult run_program(const std::vector<std::string>& argv, const RunOptions& options = {});

}  // namespace test_support
