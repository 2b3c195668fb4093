#include "mcp/stdio_transport.h"

#include <string>

#include "common/file_descriptor.h"
#include "mcp/line_reader.h"

namespace mcp {

bool DescriptorSink::write_line(std::string_view line) {
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    if (!common::write_all(fd_, bytes)) closed_ = true;
    return !closed_;
}

void serve_lines(int input_fd, Server& server, const DescriptorSink& sink) {
    // A client that closed our output but not our input is gone too; the reader looks up
    // from its wait now and then to notice.
    constexpr std::chrono::milliseconds kLookUp{250};
    LineReader reader(input_fd);
    std::string line;
    while (!sink.closed()) {
        switch (reader.next(line, kLookUp)) {
            case LineReader::Outcome::line:
                server.handle_line(line);
                break;
            case LineReader::Outcome::timed_out:
                break;
            case LineReader::Outcome::end:
                return;
        }
    }
}

}  // namespace mcp
