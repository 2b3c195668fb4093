#include "computer/helper.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <thread>

#include "common/file_descriptor.h"
#include "common/json.h"
#include "common/utf8.h"

namespace computer::helper {

namespace {

constexpr std::size_t kReadChunk = 1 << 16;

}  // namespace

void read_lines(int fd, LineQueue& queue) {
    std::string pending;  // the start of a line whose "\n" has not arrived yet
    std::string chunk(kReadChunk, '\0');
    bool valid = true;
    // Adds one complete line (its "\n" already removed) unless its bytes are not UTF-8.
    auto add = [&](LineBatch& batch, std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        valid = common::is_valid_utf8(line);
        if (valid) batch.add(line);
        return valid;
    };
    for (;;) {
        ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::string_view data(chunk.data(), static_cast<std::size_t>(n));
        LineBatch batch;
        while (valid) {
            std::size_t newline = data.find('\n');
            if (newline == std::string_view::npos) {
                pending.append(data);
                break;
            }
            if (pending.empty()) {
                add(batch, data.substr(0, newline));
            } else {
                pending.append(data.substr(0, newline));
                add(batch, pending);
                pending.clear();
            }
            data.remove_prefix(newline + 1);
        }
        queue.push(std::move(batch));
        if (!valid) break;
    }
    // A last line without "\n" is still a request.
    if (valid && !pending.empty()) {
        LineBatch last;
        // Only the "\n" is a line end here; a "\r" at the very end stays.
        if (common::is_valid_utf8(pending)) last.add(pending);
        queue.push(std::move(last));
    }
    queue.close();
}

std::optional<Answer> answer_line(DispatcherContext& context, std::string_view line) {
    if (common::trim(line).empty()) return std::nullopt;
    Answer answer;
    std::string& out = answer.line;
    auto request = Request::parse(line);
    if (!request) {
        out.append("{\"error\":");
        common::write_json_string(out, "bad request: " + request.error().render());
        out.append(",\"id\":null,\"ok\":false}");
        answer.bad_request = true;
        return answer;
    }
    const common::Json id = request->id();
    auto result = dispatch(context, *request);
    if (result) {
        out.append("{\"id\":");
        common::write_json(out, id);
        out.append(",\"ok\":true,\"result\":");
        common::write_json(out, *result);
        out.push_back('}');
    } else {
        out.append("{\"error\":");
        common::write_json_string(out, result.error().render());
        out.append(",\"id\":");
        common::write_json(out, id);
        out.append(",\"ok\":false}");
    }
    return answer;
}

void serve() {
    serve(ServeOptions{});
}

void serve(const ServeOptions& options) {
    // Writing to a closed pipe must surface as a failed write, not kill the process.
    ::signal(SIGPIPE, SIG_IGN);
    // The reader shares the queue: it may still be blocked in a read when the loop ends.
    auto queue = std::make_shared<LineQueue>();
    std::thread([fd = options.input_fd, queue] { read_lines(fd, *queue); }).detach();

    DispatcherContext context;
    std::string_view line;
    for (;;) {
        std::optional<common::Clock::Monotonic> deadline;
        auto now = options.clock->now();
        if (now <= common::Clock::Monotonic::max() - options.idle_timeout) {
            deadline = now + options.idle_timeout;
        }
        if (queue->pop(line, deadline, *options.clock) != LineQueue::Wait::line) return;
        std::optional<Answer> answer = answer_line(context, line);
        if (!answer) continue;
        answer->line.push_back('\n');
        auto written = common::write_all(options.output_fd, answer->line);
        // A failed "bad request" answer is dropped; the next failing normal answer ends the
        // loop.
        if (!written && !answer->bad_request) return;
    }
}

}  // namespace computer::helper
