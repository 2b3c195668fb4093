#include "mcp/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mcp {

bool LineReader::take_line(std::string& line) {
    const void* found = std::memchr(buffer_.data() + scanned_, '\n', buffer_.size() - scanned_);
    if (found == nullptr) {
        scanned_ = buffer_.size();
        return false;
    }
    std::size_t end = static_cast<const char*>(found) - buffer_.data();
    std::size_t length = end > 0 && buffer_[end - 1] == '\r' ? end - 1 : end;
    line.assign(buffer_, 0, length);
    buffer_.erase(0, end + 1);
    scanned_ = 0;
    return true;
}

LineReader::Outcome LineReader::next(std::string& line,
                                     std::optional<std::chrono::milliseconds> timeout) {
    const auto deadline =
        timeout ? std::chrono::steady_clock::now() + *timeout : std::chrono::steady_clock::now();
    for (;;) {
        if (take_line(line)) return Outcome::line;
        if (ended_) {
            if (buffer_.empty() || !keep_last_line_) return Outcome::end;
            line = std::move(buffer_);
            buffer_.clear();
            scanned_ = 0;
            return Outcome::line;
        }
        if (timeout) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wanted{fd_, POLLIN, 0};
            int ready = ::poll(&wanted, 1, static_cast<int>(std::max<long>(left.count(), 0)));
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) return Outcome::timed_out;
        }
        constexpr std::size_t kChunk = 1 << 16;
        // Straight into the buffer's spare room: a large answer is not zero-filled first.
        ssize_t got = 0;
        const std::size_t had = buffer_.size();
        buffer_.resize_and_overwrite(had + kChunk, [&](char* bytes, std::size_t) {
            got = ::read(fd_, bytes + had, kChunk);
            return had + static_cast<std::size_t>(std::max<ssize_t>(got, 0));
        });
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) ended_ = true;
    }
}

}  // namespace mcp
