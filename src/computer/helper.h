// The request loop: standard input in, one compact JSON response line per request out.
//
// `serve` starts a reader thread that turns standard input into lines, then answers the
// lines one at a time, in order, each response written and flushed on its own. It returns
// when input ends (after every queued line was answered), when no line arrives for the idle
// time, or when a response cannot be written. Only this loop writes to standard output.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "computer/dispatcher.h"
#include "computer/line_queue.h"

namespace computer::helper {

inline constexpr std::chrono::seconds kIdleTimeout{600};

struct ServeOptions {
    int input_fd = 0;
    int output_fd = 1;
    common::Clock* clock = &common::real_clock();
    std::chrono::nanoseconds idle_timeout = kIdleTimeout;
};

void serve();
void serve(const ServeOptions& options);

// The reader body: reads `fd` line by line into `queue` until end of input, a read error or
// bytes that are not UTF-8, then closes the queue. A final "\n" is removed, and a "\r" before
// it.
void read_lines(int fd, LineQueue& queue);

struct Answer {
    std::string line;          // the response, without its "\n"
    bool bad_request = false;  // the request line was not JSON
};

// The answer to one request line, or none for a blank line.
std::optional<Answer> answer_line(DispatcherContext& context, std::string_view line);

}  // namespace computer::helper
