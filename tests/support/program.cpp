#include "support/program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// A file of its own for the child's standard error, already unlinked: nothing is left
// behind, and this process reads it with pread, never moving the offset the child writes at.
common::FileDescriptor unlinked_file() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nivra-err-XXXXXX").string();
    common::FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.valid()) ::unlink(pattern.c_str());
    return fd;
}

ExitStatus exit_status(const common::ExitStatus& status) {
    return ExitStatus{.code = status.exit_code.value_or(-1), .signal = status.signal.value_or(0)};
}

common::ChildStream input_of(const ProgramSetup& setup) {
    if (!setup.input_file.empty()) return common::ChildStream::file(setup.input_file);
    return common::ChildStream::pipe();
}

// `closed_pipe` holds the write end of a pipe whose reader has gone, when the setup asks for
// one: the child's first write fails, as it does when its reader ends before it starts.
common::ChildStream output_of(const ProgramSetup& setup, const common::Pipe* closed_pipe) {
    if (!setup.output_file.empty()) return common::ChildStream::file(setup.output_file);
    if (closed_pipe) return common::ChildStream::descriptor(closed_pipe->write_end.get());
    return common::ChildStream::pipe();
}

}  // namespace

std::string bin(const std::string& name) {
    return std::string(NIVRA_BIN_DIR) + "/" + name;
}

Program::Program(ProgramSetup setup) {
    start(setup);
}

Program::Program(const std::vector<std::string>& argv, const Environment& env) {
    ProgramSetup setup;
    setup.argv = argv;
    setup.env = env;
    start(setup);
}

Program::~Program() {
    finish();
}

void Program::start(const ProgramSetup& setup) {
    static std::once_flag ignore_sigpipe;
    std::call_once(ignore_sigpipe, [] { ::signal(SIGPIPE, SIG_IGN); });
    if (setup.argv.empty()) {
        error_ = "no program given";
        return;
    }
    std::optional<common::Pipe> closed_pipe;
    if (setup.output_file.empty() && setup.output_closed) {
        auto made = common::make_pipe();
        if (!made) {
            error_ = made.error().render();
            return;
        }
        closed_pipe = std::move(*made);
        closed_pipe->read_end.reset();
    }
    err_file_ = unlinked_file();
    if (!err_file_.valid()) {
        error_ =
            std::string("cannot make the child's standard error file: ") + std::strerror(errno);
        return;
    }
    common::EnvironmentChanges environment;
    for (const auto& [name, value] : setup.env) environment[name] = value;
    // A child gets the signals a shell would give it, whatever this process ignores or blocks.
    auto started = common::ChildProcess::start(common::ChildSetup{
        .path = setup.argv[0],
        .arguments = std::vector<std::string>(setup.argv.begin() + 1, setup.argv.end()),
        .environment = std::move(environment),
        .input = input_of(setup),
        .output = output_of(setup, closed_pipe ? &*closed_pipe : nullptr),
        .error = common::ChildStream::descriptor(err_file_.get()),
        .unblock_signals = true,
        .default_signals = {SIGPIPE}});
    if (!started) {
        error_ = started.error().render();
        return;
    }
    child_.emplace(std::move(*started));
}

bool Program::write_line(std::string_view line) {
    if (!child_ || !child_->standard_input().valid()) return false;
    std::string text(line);
    text += '\n';
    return common::write_all(child_->standard_input().get(), text).has_value();
}

std::optional<std::string> Program::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        if (!child_ || !child_->standard_output().valid()) return std::nullopt;
        common::FileDescriptor& from_child = child_->standard_output();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{from_child.get(), POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char chunk[65536];
        const ssize_t got = ::read(from_child.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            from_child.reset();
            if (buffer_.empty()) return std::nullopt;
            return std::exchange(buffer_, {});  // a last line without its "\n"
        }
        buffer_.append(chunk, std::size_t(got));
    }
}

void Program::close_input() {
    if (child_) child_->standard_input().reset();
}

std::string Program::err() const {
    struct stat st {};
    if (!err_file_.valid() || ::fstat(err_file_.get(), &st) != 0) return {};
    std::string text(std::size_t(st.st_size), '\0');
    const ssize_t got = ::pread(err_file_.get(), text.data(), text.size(), 0);
    text.resize(got > 0 ? std::size_t(got) : 0);
    return text;
}

std::optional<ExitStatus> Program::wait(std::chrono::milliseconds timeout) {
    if (!child_) return std::nullopt;
    auto ended = child_->wait_for(timeout);
    if (!ended) return std::nullopt;
    return exit_status(*ended);
}

ExitStatus Program::terminate() {
    if (!child_) return ExitStatus{};
    return exit_status(child_->terminate(std::chrono::seconds(1)));
}

ExitStatus Program::kill() {
    if (!child_) return ExitStatus{};
    return exit_status(child_->kill());
}

ExitStatus Program::finish(std::chrono::milliseconds grace) {
    close_input();
    if (auto ended = wait(grace)) return *ended;
    return terminate();
}

}  // namespace test_support
