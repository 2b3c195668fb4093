// The unbounded queue of request lines between the stdin reader and the request thread.
//
// One producer (the reader) and one consumer (the request thread). The producer never
// blocks. Lines travel in batches (all complete lines of one read share one buffer), so a
// caller that pipelines many small requests costs one allocation and one lock per read, not
// per line. The queue reports `disconnected` only once the producer has closed it and every
// line was taken, so lines read before end of input are all served.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/clock.h"

namespace computer::helper {

// Lines that share one buffer: each line is a (start, length) span of `bytes`.
struct LineBatch {
    std::string bytes;
    std::vector<std::pair<std::size_t, std::size_t>> lines;

    void add(std::string_view line);
    bool empty() const { return lines.empty(); }
};

class LineQueue {
  public:
    enum class Wait { line, timed_out, disconnected };

    void push(LineBatch batch);
    // Marks the end of input; called once by the producer.
    void close();

    // Takes the next line into `line`, which stays valid until the next call; waits at most
    // until `deadline` on `clock` (forever when absent).
    Wait pop(std::string_view& line, std::optional<common::Clock::Monotonic> deadline,
             const common::Clock& clock);

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<LineBatch> batches_;
    bool closed_ = false;

    // Consumer side only: the batch being served and the next line in it.
    LineBatch current_;
    std::size_t next_ = 0;
};

}  // namespace computer::helper
