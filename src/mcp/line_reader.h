// Newline-delimited reading from a file descriptor, for both ends of the MCP server: the
// client's messages on standard input and the helper's answers on its standard output.
//
// A line is the bytes up to "\n", without it and without one "\r" directly before it; a last
// line that ends without "\n" at end of input counts unless the reader is told otherwise.
// Lines have no length limit.
// The reader does not own the descriptor. One thread at a time.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "common/error.h"

namespace mcp {

class LineReader {
  public:
    // `keep_last_line`: whether a last line without "\n" at end of input counts as a line
    // (a client's may; a helper that ends in the middle of an answer wrote no answer).
    explicit LineReader(int fd, bool keep_last_line = true)
        : fd_(fd), keep_last_line_(keep_last_line) {}

    enum class Outcome { line, end, timed_out };

    // Waits for the next line, at most `timeout` (none: without limit). A read error other
    // than an interrupted call counts as the end of input.
    Outcome next(std::string& line,
                 std::optional<std::chrono::milliseconds> timeout = std::nullopt);

  private:
    bool take_line(std::string& line);

    int fd_;
    bool keep_last_line_;
    std::string buffer_;
    std::size_t scanned_ = 0;  // bytes of `buffer_` known to hold no "\n"
    bool ended_ = false;
};

}  // namespace mcp
