// The unbounded queue of request lines between the stdin reader and the request thread.
//
// One producer (the reader) and one consumer (the request thread). The producer never
// blocks. The queue reports `disconnected` only once the producer has closed it and every
// line was taken, so lines read before end of input are all served.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "common/clock.h"

namespace computer::helper {

class LineQueue {
public:
    enum class Wait { line, timed_out, disconnected };

    void push(std::string line);
    // Marks the end of input; called once by the producer.
    void close();

    // Takes the next line into `line`, waiting at most until `deadline` on `clock` (forever
    // when absent). The wait re-reads the clock at least every 200 ms, so a manual clock moved
    // by a test ends it too.
    Wait pop(std::string& line, std::optional<common::Clock::Monotonic> deadline,
             const common::Clock& clock);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> lines_;
    // Lines the consumer took from `lines_` in one go, to keep lock traffic low when the
    // caller pipelines many requests.
    std::deque<std::string> taken_;
    bool closed_ = false;
};

}  // namespace computer::helper
