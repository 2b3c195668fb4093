/*
 * Exercises the request loop at three depths: answer_line turns one line of JSON into one answer
 * line, read_lines cuts a descriptor's bytes into entries of a LineQueue, and serve joins both
 * over real pipes. Tests that call read_lines directly run it on their own thread, so the write
 * end has to be closed, beforehand or by a second thread, for the call to return. Tests that end
 * serve while input is still open run it on another thread and finish with let_reader_finish.
 */
#include "computer/helper.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <future>
#include <thread>

#include "support/tsv.h"

namespace {

using computer::helper::answer_line;
using computer::helper::LineQueue;

// Each call gets a fresh context, so nothing carries over between lines. Nullopt means the line
// gets no answer at all, which differs from an answer that is an empty string.
std::optional<std::string> answer(std::string_view line) {
    computer::DispatcherContext context;
    auto a = answer_line(context, line);
    if (!a) return std::nullopt;
    return a->line;
}

TEST(AnswerLine, MatchesEveryReferenceAnswer) {
    auto rows = test_support::read_tsv(test_support::vector_path("json-wire/public.tsv"));
    // The exact row count stops a cut-off or half-read vector file from passing with fewer cases.
    ASSERT_EQ(rows.size(), 600u);
    for (const auto& row : rows) {
        ASSERT_GE(row.cells.size(), 2u);
        SCOPED_TRACE("row " + row.cells[0] + ": " + row.cells[1]);
        std::string line = test_support::json_literal(row.cells[1]);
        // The reader removes one "\r" before the "\n".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A row without a third cell, or with an empty one, expects no answer. The text check
        // alone would accept an empty answer there, so has_value() is compared as well.
        std::string expected = row.cells.size() > 2 ? row.cells[2] : "";
        EXPECT_EQ(answer(line).value_or(""), expected);
        EXPECT_EQ(answer(line).has_value(), !expected.empty());
    }
}

TEST(AnswerLine, EchoesIdsAndMarksBadRequests) {
    computer::DispatcherContext context;
    // An unknown op is still a well-formed request: its id comes back unchanged, nested values
    // included, and bad_request stays false.
    auto unknown = answer_line(context, R"({"id":{"a":[1,2]},"op":"x"})");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->line, R"({"error":"unknown op `x`","id":{"a":[1,2]},"ok":false})");
    EXPECT_FALSE(unknown->bad_request);
    // The first object takes 8 characters, so the trailing text starts at column 9. The id is null
    // although the first object could be read, because the line as a whole is rejected.
    auto bad = answer_line(context, R"({"id":1}{"id":2})");
    ASSERT_TRUE(bad);
    EXPECT_EQ(
        bad->line,
        R"({"error":"bad request: trailing characters at line 1 column 9","id":null,"ok":false})");
    EXPECT_TRUE(bad->bad_request);
    // The three bytes are U+3000, so white space outside ASCII also counts as a blank line, which
    // gets no answer.
    EXPECT_FALSE(answer_line(context, " \t\xE3\x80\x80 "));
}

// The reader thread's end of a pipe, fed by the test.
struct Pipe {
    int fds[2];
    // EXPECT is used because ASSERT returns from the enclosing function and cannot be used in a
    // constructor.
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe() {
        close_read();
        close_write();
    }
    // A blocking pipe write returns once all bytes are in, so text larger than the pipe's buffer
    // needs somebody reading at the same time.
    void write(std::string_view bytes) {
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Setting the field to -1 makes a second call, or the destructor's, do nothing. Otherwise it
    // could close a number that the system has since given to another descriptor.
    void close_write() {
        if (fds[1] >= 0) ::close(fds[1]);
        fds[1] = -1;
    }
    void close_read() {
        if (fds[0] >= 0) ::close(fds[0]);
        fds[0] = -1;
    }
    // Returns only at end of input or on an error, so the write end must be closed first or this
    // blocks.
    std::string read_all() {
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, n);
        return out;
    }
};

// The loop's reader thread is detached and may still be blocked on the pipe when the loop
// ends; let it see end of input before the descriptor number can be reused by another test.
void let_reader_finish(Pipe& input) {
    input.close_write();
    // A detached thread cannot be joined, so a fixed pause gives it time to wake and return before
    // the Pipe's destructor closes the read end.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Takes lines until pop reports anything else. No deadline is passed, so the queue must already
// have been told that input ended, as it is once read_lines has returned.
std::vector<std::string> drain(LineQueue& queue) {
    std::vector<std::string> lines;
    std::string_view line;
    while (queue.pop(line, std::nullopt, common::real_clock()) == LineQueue::Wait::line) {
        lines.push_back(std::string(line));
    }
    return lines;
}

TEST(ReadLines, SplitsLinesAndRemovesOneCarriageReturn) {
    Pipe input;
    // Four lines come out: "b\r\r\n" loses one "\r" and keeps the other, the empty line is kept,
    // and the last line counts without its newline.
    input.write("a\r\nb\r\r\n\nlast without newline");
    input.close_write();
    LineQueue queue;
    computer::helper::read_lines(input.fds[0], queue);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"a", "b\r", "", "last without newline"}));
}

TEST(ReadLines, StopsAtBytesThatAreNotUtf8) {
    Pipe input;
    // The byte FF never occurs in UTF-8. The whole line holding it is dropped, and the valid line
    // after it is not delivered either.
    input.write("good\nbad \xFF line\nnever read\n");
    input.close_write();
    LineQueue queue;
    computer::helper::read_lines(input.fds[0], queue);
    EXPECT_EQ(drain(queue), std::vector<std::string>{"good"});
}

TEST(ReadLines, JoinsALineSpreadOverManyReads) {
    Pipe input;
    std::string big(300000, 'x');
    // The line is larger than a pipe usually buffers, so writing it on the test's own thread would
    // block before read_lines could start emptying the pipe.
    std::thread writer([&] {
        input.write("[\"" + big + "\"]\n");
        input.close_write();
    });
    LineQueue queue;
    computer::helper::read_lines(input.fds[0], queue);
    writer.join();
    auto lines = drain(queue);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[\"" + big + "\"]");
}

TEST(Serve, AnswersPipelinedRequestsInOrderThenEndsAtEndOfInput) {
    Pipe input, output;
    // Five lines give four answers: the blank one is skipped, the bad one does not stop the loop,
    // and the last is answered without a newline. A missing op is reported as an empty name.
    input.write("{\"id\":1,\"op\":\"a\"}\n\n{\"id\":2,\"op\":\"b\"}\nnot json\n{\"id\":3}");
    input.close_write();
    computer::helper::ServeOptions options;
    options.input_fd = input.fds[0];
    options.output_fd = output.fds[1];
    computer::helper::serve(options);
    // The test holds the write end itself, so read_all would wait forever if it stayed open.
    output.close_write();
    EXPECT_EQ(
        output.read_all(),
        "{\"error\":\"unknown op `a`\",\"id\":1,\"ok\":false}\n"
        "{\"error\":\"unknown op `b`\",\"id\":2,\"ok\":false}\n"
        "{\"error\":\"bad request: expected ident at line 1 column 2\",\"id\":null,\"ok\":false}\n"
        "{\"error\":\"unknown op ``\",\"id\":3,\"ok\":false}\n");
}

TEST(Serve, EndsAfterTheIdleTimeWithoutALine) {
    Pipe input, output;
    common::ManualClock clock;
    computer::helper::ServeOptions options;
    options.input_fd = input.fds[0];
    options.output_fd = output.fds[1];
    options.clock = &clock;
    std::atomic<bool> ended = false;
    std::thread loop([&] {
        computer::helper::serve(options);
        ended = true;
    });
    // Sends a request, takes its answer, and waits until the loop has read the clock twice
    // more: once for its new deadline and once while waiting for the next line.
    auto exchange = [&](std::string_view request) {
        input.write(request);
        char buf[256];
        ASSERT_GT(::read(output.fds[0], buf, sizeof buf), 0);
        auto seen = clock.reads();
        while (clock.reads() < seen + 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    exchange("{\"id\":1}\n");
    // One second short of the 600 s limit. The second request then has to start a new 600 s; a
    // deadline kept from the first answer would pass during the next advance.
    clock.advance(std::chrono::seconds(599));
    exchange("{\"id\":2}\n");
    clock.advance(std::chrono::seconds(599));
    // 599 s after the last answer (1198 s after the first) the loop still waits.
    auto seen = clock.reads();
    while (clock.reads() < seen + 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(ended);
    // This makes exactly 600 s since the last answer, which is enough to end the loop.
    clock.advance(std::chrono::seconds(1));
    loop.join();
    EXPECT_TRUE(ended);
    let_reader_finish(input);
}

TEST(Serve, EndsWhenAnAnswerCannotBeWritten) {
    Pipe input, output;
    // With no read end left, writes fail with EPIPE. They would also raise SIGPIPE, whose default
    // action kills the whole test process, so the signal is ignored before serve starts.
    output.close_read();
    ::signal(SIGPIPE, SIG_IGN);
    // A bad request's failed answer is dropped and the loop goes on; the next failing
    // answer ends it, while input is still open.
    input.write("oops\n{\"id\":1}\n");
    computer::helper::ServeOptions options;
    options.input_fd = input.fds[0];
    options.output_fd = output.fds[1];
    // Runs on its own thread so that wait_for can report a loop that goes on instead of ending.
    auto served = std::async(std::launch::async, [&] { computer::helper::serve(options); });
    EXPECT_EQ(served.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    served.wait();
    let_reader_finish(input);
}

}  // namespace
