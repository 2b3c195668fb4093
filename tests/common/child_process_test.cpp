/*
 * Starts real programs through `ChildProcess` and `run_child` and checks what the parent sees of
 * them: their streams, how they ended, and which process ids and descriptors remain. A test
 * describes the child in a `ChildSetup`, starts it, talks to it over the parent's pipe ends and
 * then collects its status. Closing the input pipe is what lets children such as `cat` finish, so
 * it comes before reading to the end or waiting. Reads and waits in the helpers have time limits,
 * so a child that hangs fails a test instead of stopping the run.
 */
#include "common/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"

namespace {

using common::ChildProcess;
using common::ChildSetup;
using common::ChildStream;
using namespace std::chrono_literals;

// A shell command with the given streams.
ChildSetup shell(const std::string& command, ChildStream input = ChildStream::null(),
                 ChildStream output = ChildStream::pipe(),
                 ChildStream error = ChildStream::null()) {
    // By default only the output is a pipe, so a test that needs just the output has no input to
    // close and no second stream to drain.
    return ChildSetup{.path = "/bin/sh",
                      .arguments = {"-c", command},
                      .input = std::move(input),
                      .output = std::move(output),
                      .error = std::move(error)};
}

// Everything read from `fd` until end of file; none if it has not come within `timeout`
// (a writer that is still open somewhere keeps the end from coming).
std::optional<std::string> read_to_end(int fd, std::chrono::milliseconds timeout = 10s) {
    // One deadline for the whole read: a child that keeps sending small pieces cannot extend it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string text;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wanted{fd, POLLIN, 0};
        // `poll` also wakes when the last writer closes, and the `read` below then returns 0. Only
        // a timeout gives none, which keeps "never ended" apart from "ended with no text".
        if (left.count() <= 0 || ::poll(&wanted, 1, int(left.count())) == 0) return std::nullopt;
        char chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // An interrupted read starts over, and the time left is worked out again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return text;
        text.append(chunk, std::size_t(got));
    }
}

// One line from `fd`, without its "\n"; what came before the end or `timeout` else.
std::string read_line(int fd, std::chrono::milliseconds timeout = 10s) {
    // Reads one byte at a time so that nothing after the newline is taken from the pipe. The
    // timeout applies to each byte, not to the whole line.
    std::string line;
    char c = 0;
    pollfd wanted{fd, POLLIN, 0};
    while (::poll(&wanted, 1, int(timeout.count())) == 1 && ::read(fd, &c, 1) == 1 && c != '\n')
        line.push_back(c);
    return line;
}

// How the child ended by itself; a failure (and the child killed) if it has not within
// `timeout`, rather than a test that never ends.
common::ExitStatus ended_by_itself(ChildProcess& child, std::chrono::milliseconds timeout = 10s) {
    // For children expected to finish without being told to. The kill after a failure keeps a
    // stuck child from outliving its test.
    if (auto ended = child.wait_for(timeout)) return *ended;
    ADD_FAILURE() << "the child still runs after " << timeout.count() << " ms";
    child.kill();
    return {};
}

// `F_GETFD` changes nothing and fails only for a number that is not an open descriptor.
bool is_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// Whether `pid` is no child of this process, running or waiting to be reaped.
bool reaped(pid_t pid) {
    // `waitpid` with WNOHANG gives 0 for a running child and the id for an ended one that nobody
    // has waited for; only a process that is no longer a child gives ECHILD. In the second case
    // this call itself reaps the child, so a repeated check would then say true.
    return ::waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(ChildProcessPipes, InputAndOutputGoThroughThePipes) {
    auto child = ChildProcess::start(
        shell("cat; echo done >&2", ChildStream::pipe(), ChildStream::pipe(), ChildStream::pipe()));
    ASSERT_TRUE(child.has_value()) << child.error().render();
    ASSERT_TRUE(common::write_all(child->standard_input().get(), "one\ntwo\n").has_value());
    // `cat` copies until its input ends, so without this close the shell would never get to the
    // `echo` and the reads below would time out.
    child->standard_input().reset();
    EXPECT_EQ(read_to_end(child->standard_output().get()), "one\ntwo\n");
    EXPECT_EQ(read_to_end(child->standard_error().get()), "done\n");
    EXPECT_EQ(ended_by_itself(*child).exit_code, 0);
}

TEST(ChildProcessPipes, LinesGoBackAndForthWhileTheChildRuns) {
    auto child = ChildProcess::start(ChildSetup{
        .path = "/bin/cat", .input = ChildStream::pipe(), .output = ChildStream::pipe()});
    ASSERT_TRUE(child.has_value()) << child.error().render();
    for (const std::string line : {"ping\n", "pong\n"}) {
        ASSERT_TRUE(common::write_all(child->standard_input().get(), line).has_value());
        // Waits for the answer before reading it, since `read` alone would block forever if the
        // child held its output back.
        pollfd wanted{child->standard_output().get(), POLLIN, 0};
        ASSERT_EQ(::poll(&wanted, 1, 10000), 1) << "no answer to " << line;
        char answer[64];
        const ssize_t got = ::read(child->standard_output().get(), answer, sizeof answer);
        // A failed read gives -1, which is raised to 0 here; converted to an unsigned length it
        // would be enormous.
        EXPECT_EQ(std::string(answer, std::size_t(std::max<ssize_t>(got, 0))), line);
    }
    // Both lines were answered by one running child. `end` then closes its input, and `cat` leaves
    // with 0 well within the grace.
    EXPECT_FALSE(child->try_wait().has_value());
    EXPECT_EQ(child->end(10s).exit_code, 0);
}

// Only the child holds the write end of its output, or its end of file would never come.
TEST(ChildProcessPipes, OutputEndsWhenTheChildExits) {
    auto child = ChildProcess::start(
        ChildSetup{.path = "/bin/echo", .arguments = {"hi"}, .output = ChildStream::pipe()});
    ASSERT_TRUE(child.has_value()) << child.error().render();
    EXPECT_EQ(read_to_end(child->standard_output().get()), "hi\n");
}

// A second child must not inherit the first one's pipe: it would keep the first one's input
// open after this process closed it.
TEST(ChildProcessPipes, AChildDoesNotHoldAnotherChildsPipes) {
    auto first = ChildProcess::start(ChildSetup{
        .path = "/bin/cat", .input = ChildStream::pipe(), .output = ChildStream::pipe()});
    ASSERT_TRUE(first.has_value()) << first.error().render();
    // Started while this process still holds the pipe ends of the first child, which is when they
    // could leak into the second.
    auto second = ChildProcess::start(ChildSetup{.path = "/bin/sleep",
                                                 .arguments = {"30"},
                                                 .input = ChildStream::pipe(),
                                                 .output = ChildStream::pipe()});
    ASSERT_TRUE(second.has_value()) << second.error().render();
    ASSERT_TRUE(common::write_all(first->standard_input().get(), "last\n").has_value());
    first->standard_input().reset();
    EXPECT_EQ(read_to_end(first->standard_output().get()), "last\n");
    EXPECT_EQ(ended_by_itself(*first).exit_code, 0) << "cat never saw the end of its input";
    // The second child must still be running, or its exit would have released a leaked pipe and
    // the checks above would prove nothing.
    EXPECT_FALSE(second->try_wait().has_value());
}

// Exactly one of `exit_code` and `signal` is set in each case, as a process either exits or is
// ended by a signal.
struct EndCase {
    const char* command;
    std::optional<int> exit_code;
    std::optional<int> signal;
};

class ChildProcessExit : public testing::TestWithParam<EndCase> {};

TEST_P(ChildProcessExit, ReportsTheExitStatusOrTheSignal) {
    auto child = ChildProcess::start(shell(GetParam().command));
    ASSERT_TRUE(child.has_value()) << child.error().render();
    const common::ExitStatus status = ended_by_itself(*child);
    EXPECT_EQ(status.exit_code, GetParam().exit_code);
    EXPECT_EQ(status.signal, GetParam().signal);
    // For a case that ends by a signal the optional is empty, and an empty optional does not equal
    // 0, so `succeeded` must be false there too.
    EXPECT_EQ(status.succeeded(), GetParam().exit_code == 0);
    EXPECT_EQ(child->pid(), 0);  // reaped: the id is no longer the child's
}

// In the shell `$$` is its own process id, so the last two commands make it signal itself. 255 is
// the highest status that fits in the 8 bits a parent receives.
INSTANTIATE_TEST_SUITE_P(Statuses, ChildProcessExit,
                         testing::Values(EndCase{"exit 0", 0, std::nullopt},
                                         EndCase{"exit 3", 3, std::nullopt},
                                         EndCase{"exit 255", 255, std::nullopt},
                                         EndCase{"kill -TERM $$", std::nullopt, SIGTERM},
                                         EndCase{"kill -KILL $$", std::nullopt, SIGKILL}));

TEST(ChildProcessEnd, DestroyingItReapsAStillRunningChildAndClosesItsPipes) {
    // Kept outside the block, because the child object that knows them is gone when they are
    // checked.
    pid_t pid = 0;
    std::vector<int> pipes;
    {
        auto child = ChildProcess::start(ChildSetup{.path = "/bin/sleep",
                                                    .arguments = {"30"},
                                                    .input = ChildStream::pipe(),
                                                    .output = ChildStream::pipe(),
                                                    .error = ChildStream::pipe()});
        ASSERT_TRUE(child.has_value()) << child.error().render();
        pid = child->pid();
        pipes = {child->standard_input().get(), child->standard_output().get(),
                 child->standard_error().get()};
        // Shows that the id does belong to a child of this process, so the same check after the
        // block reflects the destructor's work.
        ASSERT_FALSE(reaped(pid));
    }
    EXPECT_TRUE(reaped(pid));
    for (int fd : pipes) EXPECT_FALSE(is_open(fd)) << fd;
}

TEST(ChildProcessEnd, AMovedChildIsOwnedByItsNewHolderAlone) {
    auto started = ChildProcess::start(ChildSetup{.path = "/bin/sleep", .arguments = {"30"}});
    ASSERT_TRUE(started.has_value()) << started.error().render();
    const pid_t pid = started->pid();
    // After the move the old object must no longer own the process. Otherwise the assignment
    // below, which replaces what that object holds, would end the child that `holder` now has.
    std::optional<ChildProcess> holder(std::move(*started));
    started = ChildProcess::start(ChildSetup{.path = "/bin/true"});  // the old place reused
    ASSERT_TRUE(started.has_value()) << started.error().render();
    EXPECT_EQ(ended_by_itself(*started).exit_code, 0);
    EXPECT_EQ(holder->pid(), pid);
    EXPECT_FALSE(holder->try_wait().has_value());  // still running
    // Destroying the new holder ends the child at once; the test does not sit out the 30 seconds.
    holder.reset();
    EXPECT_TRUE(reaped(pid));
}

TEST(ChildProcessEnd, WaitingWithATimeoutLeavesARunningChildRunning) {
    auto child = ChildProcess::start(ChildSetup{.path = "/bin/sleep", .arguments = {"30"}});
    ASSERT_TRUE(child.has_value()) << child.error().render();
    const pid_t pid = child->pid();
    // A timeout gives no status and does no harm: the id stays the same and the child can still be
    // waited for or killed.
    EXPECT_FALSE(child->wait_for(50ms).has_value());
    EXPECT_EQ(child->pid(), pid);
    EXPECT_EQ(child->kill().signal, SIGKILL);
    EXPECT_TRUE(reaped(pid));
    // Once reaped, the status stays and the old id is never signalled.
    EXPECT_TRUE(child->send_signal(SIGTERM).has_value());
    // The status can be collected from the system only once, so the object must keep it and give
    // the same answer each time.
    ASSERT_TRUE(child->try_wait().has_value());
    EXPECT_EQ(child->try_wait()->signal, SIGKILL);
}

// Every member has a default, so a case names only what matters to it. A case that leaves out
// `exit_code` or `signal` expects that one to be empty.
struct StopCase {
    const char* name = "";
    ChildSetup setup{};
    bool says_ready = false;  // writes a line once it has set itself up; the stop waits for it
    bool terminate = false;   // else `end`
    std::chrono::milliseconds grace{};
    std::optional<int> exit_code{};
    std::optional<int> signal{};
};

class ChildProcessStop : public testing::TestWithParam<StopCase> {};

TEST_P(ChildProcessStop, EndsTheChildGentlyFirst) {
    const StopCase& c = GetParam();
    auto child = ChildProcess::start(c.setup);
    ASSERT_TRUE(child.has_value()) << child.error().render();
    // Saved first, because the object's own id becomes 0 once the child is reaped.
    const pid_t pid = child->pid();
    if (c.says_ready) {
        // Without this wait SIGTERM could arrive before the shell has run its `trap`. The child
        // would then end by SIGTERM, not by the SIGKILL the case expects.
        ASSERT_EQ(read_line(child->standard_output().get()), "ready");
    }
    // `end` closes the child's input and `terminate` sends SIGTERM. Either way a child still
    // running after the grace is killed: `sleep 30` ignores its input, so with a grace of 200 ms
    // it ends by SIGKILL.
    const common::ExitStatus status = c.terminate ? child->terminate(c.grace) : child->end(c.grace);
    EXPECT_EQ(status.exit_code, c.exit_code);
    EXPECT_EQ(status.signal, c.signal);
    EXPECT_TRUE(reaped(pid));
}

// A child that ends within the grace gets a long one, so that a slow machine does not fail
// the case; one that must be killed gets a short one, which it waits out.
INSTANTIATE_TEST_SUITE_P(
    Ways, ChildProcessStop,
    testing::Values(
        // The end of its input is the end of a child that reads it.
        StopCase{.name = "EndOfInput",
                 .setup = {.path = "/bin/cat", .input = ChildStream::pipe()},
                 .grace = 10s,
                 .exit_code = 0},
        StopCase{.name = "KilledWhenItIgnoresItsInput",
                 .setup = {.path = "/bin/sleep", .arguments = {"30"}, .input = ChildStream::pipe()},
                 .grace = 200ms,
                 .signal = SIGKILL},
        StopCase{.name = "Terminated",
                 .setup = {.path = "/bin/sleep", .arguments = {"30"}},
                 .terminate = true,
                 .grace = 10s,
                 .signal = SIGTERM},
        // An ignored signal stays ignored across exec.
        StopCase{.name = "KilledWhenItIgnoresSigterm",
                 .setup = {.path = "/bin/sh",
                           .arguments = {"-c", "trap '' TERM; echo ready; exec sleep 30"},
                           .output = ChildStream::pipe()},
                 .says_ready = true,
                 .terminate = true,
                 .grace = 200ms,
                 .signal = SIGKILL}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

struct UnstartableCase {
    const char* path;
    const char* cause;
};

class ChildProcessStart : public testing::TestWithParam<UnstartableCase> {};

TEST_P(ChildProcessStart, AnExecutableThatCannotRunIsAnErrorAndLeavesNothingOpen) {
    // Listing the folder opens a descriptor that is counted too. It is there in both counts, so it
    // does not affect the comparison.
    const auto open_descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto before = open_descriptors();
    auto child = ChildProcess::start(ChildSetup{.path = GetParam().path,
                                                .input = ChildStream::pipe(),
                                                .output = ChildStream::pipe(),
                                                .error = ChildStream::pipe()});
    ASSERT_FALSE(child.has_value());
    // The message names only the path. The system's reason is a separate cause, looked for below
    // as a part of the text.
    EXPECT_EQ(child.error().message(), std::string("cannot start ") + GetParam().path);
    ASSERT_EQ(child.error().causes().size(), 1u);
    EXPECT_NE(child.error().causes()[0].find(GetParam().cause), std::string::npos)
        << child.error().render();
    // Three pipes were asked for, so any end left open after the failed start would raise the
    // count.
    EXPECT_EQ(open_descriptors(), before);
}

// A missing file, a device without execute permission and a directory: the last two exist, but the
// system refuses to execute them.
INSTANTIATE_TEST_SUITE_P(Paths, ChildProcessStart,
                         testing::Values(UnstartableCase{"/nonexistent/tool", "No such file"},
                                         UnstartableCase{"/dev/null", "Permission denied"},
                                         UnstartableCase{"/tmp", "Permission denied"}));

TEST(ChildProcessStreams, AFileIsReadAsInputAndCreatedOrEmptiedAsOutput) {
    test_support::TempDir dir("nivra-child");
    const auto in = dir.path() / "in", out = dir.path() / "out";
    // The second text is shorter on purpose: 9 bytes over 24. If the output were not emptied
    // first, 15 bytes of the first text would remain at its end.
    for (const std::string text : {"a first and longer text\n", "a second\n"}) {
        test_support::write_file(in, text);
        auto child = ChildProcess::start(ChildSetup{.path = "/bin/cat",
                                                    .input = ChildStream::file(in.string()),
                                                    .output = ChildStream::file(out.string())});
        ASSERT_TRUE(child.has_value()) << child.error().render();
        EXPECT_FALSE(child->standard_input().valid());  // a file needs no end here
        EXPECT_FALSE(child->standard_output().valid());
        EXPECT_EQ(ended_by_itself(*child).exit_code, 0);
        EXPECT_EQ(test_support::read_file(out), text);
    }
    // A new output file is readable and writable by its owner alone (0600).
    EXPECT_EQ(std::filesystem::status(out).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ChildProcessStreams, AMissingInputFileIsAnError) {
    auto child = ChildProcess::start(
        ChildSetup{.path = "/bin/cat", .input = ChildStream::file("/nonexistent/input")});
    ASSERT_FALSE(child.has_value());
    // The input is opened as part of the start, so its failure is reported as a failure to start
    // the program, although `/bin/cat` itself is there.
    EXPECT_EQ(child.error().message(), "cannot start /bin/cat");
}

TEST(ChildProcessStreams, NullInputIsAnImmediateEndOfFile) {
    auto child = ChildProcess::start(ChildSetup{
        .path = "/bin/cat", .input = ChildStream::null(), .output = ChildStream::pipe()});
    ASSERT_TRUE(child.has_value()) << child.error().render();
    EXPECT_EQ(read_to_end(child->standard_output().get()), "");
    EXPECT_EQ(ended_by_itself(*child).exit_code, 0);
}

// A descriptor that is passed in is lent: the child writes to it, and the parent's copy stays open
// for the caller to close.
TEST(ChildProcessStreams, ADescriptorOfTheCallersStaysTheCallers) {
    auto pipe = common::make_pipe();
    ASSERT_TRUE(pipe.has_value()) << pipe.error().render();
    auto child = ChildProcess::start(shell("echo to the caller >&2", ChildStream::null(),
                                           ChildStream::null(),
                                           ChildStream::descriptor(pipe->write_end.get())));
    ASSERT_TRUE(child.has_value()) << child.error().render();
    EXPECT_EQ(ended_by_itself(*child).exit_code, 0);
    EXPECT_TRUE(is_open(pipe->write_end.get()));
    EXPECT_FALSE(child->standard_error().valid());
    // While this process holds a write end the pipe has no end of file, and `read_to_end` would
    // run into its timeout.
    pipe->write_end.reset();
    EXPECT_EQ(read_to_end(pipe->read_end.get()), "to the caller\n");
}

TEST(ChildProcessEnvironment, ChangesSetReplaceAndRemoveNamesAndKeepTheRest) {
    ::setenv("NIVRA_CHILD_KEPT", "kept", 1);
    ::setenv("NIVRA_CHILD_REPLACED", "old", 1);
    ::setenv("NIVRA_CHILD_REMOVED", "gone", 1);
    // `${NAME-unset}` without a colon gives "unset" only for a name that does not exist, so an
    // empty value can be told from a missing one.
    ChildSetup setup = shell(
        "echo \"$NIVRA_CHILD_KEPT|$NIVRA_CHILD_REPLACED|${NIVRA_CHILD_REMOVED-unset}|"
        "$NIVRA_CHILD_NEW|${NIVRA_CHILD_EMPTY-unset}\"");
    const std::string unchanged = "kept|old|gone||unset\n";
    auto child = ChildProcess::start(setup);
    ASSERT_TRUE(child.has_value()) << child.error().render();
    EXPECT_EQ(read_to_end(child->standard_output().get()), unchanged);

    // A value sets or replaces a name, and `nullopt` removes it. The empty string is a value, so
    // the last field changes from "unset" to nothing, while the kept name, not listed here, still
    // reaches the child.
    setup.environment = {{"NIVRA_CHILD_REPLACED", "new"},
                         {"NIVRA_CHILD_REMOVED", std::nullopt},
                         {"NIVRA_CHILD_NEW", "added"},
                         {"NIVRA_CHILD_EMPTY", ""}};
    child = ChildProcess::start(setup);
    ASSERT_TRUE(child.has_value()) << child.error().render();
    EXPECT_EQ(read_to_end(child->standard_output().get()), "kept|new|unset|added|\n");
    EXPECT_STREQ(::getenv("NIVRA_CHILD_REPLACED"), "old");  // this process's own is untouched
    for (const char* name : {"NIVRA_CHILD_KEPT", "NIVRA_CHILD_REPLACED", "NIVRA_CHILD_REMOVED"})
        ::unsetenv(name);
}

// The signal set-up a child starts with, read from its own /proc status.
struct SignalCase {
    // The first two members are what the child is given, the last two what its status must then
    // show.
    bool unblock_signals;
    std::vector<int> default_signals;
    bool usr1_blocked;
    bool pipe_ignored;
};

// A blocked mask and ignored signals pass through `fork` and `exec`, so the fixture puts this
// process into a state that a child would inherit and each case says how much of it to undo.
class ChildProcessSignals : public testing::TestWithParam<SignalCase> {
  protected:
    // This thread blocks SIGUSR1 and this process ignores SIGPIPE while the test runs.
    void SetUp() override {
        sigset_t usr1;
        sigemptyset(&usr1);
        sigaddset(&usr1, SIGUSR1);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, &saved_mask_), 0);
        saved_pipe_ = ::signal(SIGPIPE, SIG_IGN);
    }
    // The mask and the SIGPIPE setting outlast the test, so both are put back for the tests that
    // run after it in the same process.
    void TearDown() override {
        ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
        ::signal(SIGPIPE, saved_pipe_);
    }

    // Whether `signal` is in the mask on the status line `field` ("SigBlk", "SigIgn").
    static bool in_mask(const std::string& status, const std::string& field, int signal) {
        std::istringstream lines(status);
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with(field + ":")) continue;
            // The mask is hexadecimal, and signal n has bit n - 1. Where SIGUSR1 is 10, a blocked
            // SIGUSR1 alone reads as 200, and shifting that by 9 leaves 1. The tab after the colon
            // is skipped by `stoull`.
            const unsigned long long mask = std::stoull(line.substr(field.size() + 1), nullptr, 16);
            return (mask >> (signal - 1)) & 1;
        }
        ADD_FAILURE() << "no " << field << " in " << status;
        return false;
    }

  private:
    sigset_t saved_mask_{};
    sighandler_t saved_pipe_ = SIG_DFL;
};

TEST_P(ChildProcessSignals, TheChildStartsWithTheSignalsItIsGiven) {
    auto child = ChildProcess::start(ChildSetup{.path = "/bin/cat",
                                                .arguments = {"/proc/self/status"},
                                                .output = ChildStream::pipe(),
                                                .unblock_signals = GetParam().unblock_signals,
                                                .default_signals = GetParam().default_signals});
    ASSERT_TRUE(child.has_value()) << child.error().render();
    // A read that times out becomes an empty text, and `in_mask` then reports the missing line as
    // a failure.
    const std::string status = read_to_end(child->standard_output().get()).value_or("");
    EXPECT_EQ(in_mask(status, "SigBlk", SIGUSR1), GetParam().usr1_blocked);
    EXPECT_EQ(in_mask(status, "SigIgn", SIGPIPE), GetParam().pipe_ignored);
}

// All four combinations: unblocking must not touch ignored signals, and restoring the default for
// SIGPIPE must not touch the mask.
INSTANTIATE_TEST_SUITE_P(SetUps, ChildProcessSignals,
                         testing::Values(SignalCase{false, {}, true, true},
                                         SignalCase{true, {}, false, true},
                                         SignalCase{false, {SIGPIPE}, true, false},
                                         SignalCase{true, {SIGPIPE}, false, false}));

TEST(RunChild, CapturesBothStreamsAndTheExitStatus) {
    // The error text has no newline, so the check also shows that the text is kept as written,
    // with nothing added. Exit code 3 is a result here, not an error of the call.
    auto result = common::run_child("/bin/sh", {"-c", "printf 'out\\n'; printf 'err' >&2; exit 3"});
    ASSERT_TRUE(result.has_value()) << result.error().render();
    EXPECT_EQ(result->standard_output, "out\n");
    EXPECT_EQ(result->standard_error, "err");
    EXPECT_EQ(result->exit_code, 3);
    EXPECT_FALSE(result->signal.has_value());
    EXPECT_FALSE(result->succeeded());
}

TEST(RunChild, PassesArgumentsWithoutAShell) {
    // A shell would drop the quotes and replace `$HOME`; both must arrive as they are.
    auto result = common::run_child("/bin/echo", {"a b", "'c'", "$HOME"});
    ASSERT_TRUE(result.has_value()) << result.error().render();
    EXPECT_EQ(result->standard_output, "a b 'c' $HOME\n");
    EXPECT_TRUE(result->succeeded());
}

TEST(RunChild, LargeOutputOnBothStreamsDoesNotDeadlock) {
    // More than a pipe's buffer on each stream, written interleaved.
    auto result = common::run_child(
        "/bin/sh", {"-c",
                    "i=0; while [ $i -lt 2000 ]; do echo 0123456789012345678901234567890123456789; "
                    "echo 0123456789012345678901234567890123456789 >&2; i=$((i+1)); done"});
    ASSERT_TRUE(result.has_value()) << result.error().render();
    // Each line is 40 digits and a newline, so each stream carries 82000 bytes, more than the
    // usual 65536 of a Linux pipe. Reading one stream to its end before the other would leave the
    // child blocked on the full one.
    EXPECT_EQ(result->standard_output.size(), 2000u * 41);
    EXPECT_EQ(result->standard_error.size(), 2000u * 41);
}

TEST(RunChild, StandardInputIsEmpty) {
    // `cat` ends only at the end of its input. If it inherited this process's input, it could wait
    // there or take what was meant for the tests.
    auto result = common::run_child("/bin/cat", {});
    ASSERT_TRUE(result.has_value()) << result.error().render();
    EXPECT_EQ(result->standard_output, "");
    EXPECT_TRUE(result->succeeded());
}

TEST(RunChild, ReportsTheSignalThatEndedTheChild) {
    auto result = common::run_child("/bin/sh", {"-c", "kill -TERM $$"});
    ASSERT_TRUE(result.has_value()) << result.error().render();
    EXPECT_FALSE(result->exit_code.has_value());
    EXPECT_EQ(result->signal, SIGTERM);
}

TEST(RunChild, AMissingExecutableIsAnError) {
    auto result = common::run_child("/nonexistent/tool", {"x"});
    // A program that never ran gives an error and no result, which sets it apart from one that ran
    // and exited with a failure.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "cannot start /nonexistent/tool");
    ASSERT_EQ(result.error().causes().size(), 1u);
    EXPECT_NE(result.error().causes()[0].find("No such file"), std::string::npos);
}

}  // namespace
