#include "mcp/helper_process.h"

#include <fcntl.h>
#include <poll.h>

#include <utility>

namespace mcp {

namespace {

// How long a child whose input was closed gets to exit by itself. An idle helper exits at
// once; one still inside an operation finishes it first, which this bounds.
constexpr auto kExitGrace = std::chrono::seconds(2);

constexpr int kAnswerRoom = 1 << 20;

}  // namespace

common::Result<HelperProcess> HelperProcess::start(const std::string& program,
                                                   const std::vector<std::string>& arguments) {
    common::ChildProcess child =
        TRY(common::ChildProcess::start(common::ChildSetup{.path = program,
                                                           .arguments = arguments,
                                                           .input = common::ChildStream::pipe(),
                                                           .output = common::ChildStream::pipe()}));
    return HelperProcess(std::move(child));
}

HelperProcess::HelperProcess(common::ChildProcess child)
    : child_(std::move(child)), reader_(child_.standard_output().get(), false) {
    // Room for a whole answer with a screenshot (about 120 KB) at once, so that the child
    // writes it in one go and this end reads it without waiting for each piece. A system that
    // refuses keeps the usual size, which only costs more wake-ups.
    ::fcntl(child_.standard_output().get(), F_SETPIPE_SZ, kAnswerRoom);
}

HelperProcess::HelperProcess(HelperProcess&& other) noexcept = default;

HelperProcess& HelperProcess::operator=(HelperProcess&& other) noexcept {
    if (this != &other) {
        end();
        child_ = std::move(other.child_);
        reader_ = std::move(other.reader_);
    }
    return *this;
}

HelperProcess::~HelperProcess() {
    end();
}

std::optional<int> HelperProcess::end() {
    child_.standard_output().reset();
    // After a kill the status is the signal's, and there is no exit status to give.
    return child_.end(kExitGrace).exit_code;
}

common::Status HelperProcess::send(std::string_view line) {
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    return common::write_all(child_.standard_input().get(), bytes);
}

std::optional<std::string> HelperProcess::read_line() {
    std::string line;
    if (reader_.next(line) != LineReader::Outcome::line) return std::nullopt;
    return line;
}

bool HelperProcess::ended() {
    pollfd wanted{child_.standard_output().get(), POLLIN, 0};
    return ::poll(&wanted, 1, 0) != 0;
}

}  // namespace mcp
