// The helper executable as its daemon starts it: command line, parent check, and the wire.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/run_program.h"
#include "support/tsv.h"

namespace {

using test_support::bin;
using test_support::read_file;
using test_support::run_program;
using test_support::RunOptions;

const std::string kUsage = "nivra-screen-helper: only `__computer` is supported\n";

std::string helper() {
    return bin("nivra-screen-helper");
}

TEST(HelperCommandLine, AnythingButExactlyComputerIsUsage) {
    // Near misses on purpose: the argument must match whole, so added spaces, other case, a prefix
    // or a second argument are all refused.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"__computer", "extra"},
        {"--computer"},
        {" __computer"},
        {"__computer "},
        {"__COMPUTER"},
        {"__comp"},
        // The helper has no version or help of its own: nivra-mcp and the package say its
        // version.
        {"--version"},
        {"--help"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv = {helper()};
        argv.insert(argv.end(), args.begin(), args.end());
        SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(no argument)");
        RunOptions options;
        // A request is waiting, so the empty output below shows that the command line is refused
        // before any input is answered.
        options.input = "{\"id\":1}\n";
        auto result = run_program(argv, options);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.err, kUsage);
        EXPECT_EQ(result.out, "");
    }
}

TEST(HelperCommandLine, RefusesAStartWithoutALiveParent) {
    // In a new PID namespace the helper is process 1 and its parent id reads as 0.
    auto probe = run_program({"/usr/bin/unshare", "--pid", "--fork", "/bin/true"});
    // Making a PID namespace needs rights that many machines and containers withhold. The probe
    // tells that apart from a helper that fails.
    if (probe.exit_code != 0) GTEST_SKIP() << "PID namespaces are not available: " << probe.err;
    RunOptions options;
    options.input = "{\"id\":1}\n";
    // `unshare --fork` passes on the exit status of its child, so the 126 below is the helper's
    // own.
    auto result =
        run_program({"/usr/bin/unshare", "--pid", "--fork", helper(), "__computer"}, options);
    EXPECT_EQ(result.exit_code, 126);
    EXPECT_EQ(result.err, "kov __computer: only kov's daemon starts this\n");
    EXPECT_EQ(result.out, "");
}

TEST(HelperWire, AnswersTheReferenceStreamByteForByte) {
    RunOptions options;
    options.input = read_file(test_support::vector_path("json-wire/public.in"));
    // Empty input with an empty expected file would compare equal and prove nothing.
    ASSERT_FALSE(options.input.empty());
    auto result = run_program({helper(), "__computer"}, options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, read_file(test_support::vector_path("json-wire/public.out")));
    EXPECT_EQ(result.err, "");
}

TEST(HelperWire, AnswersQueuedLinesThenExitsAtEndOfInput) {
    RunOptions options;
    // All lines are written without waiting for answers, so the helper must keep their order and
    // must not drop the queue when its input ends.
    for (int i = 0; i < 1000; ++i)
        options.input += "{\"id\":" + std::to_string(i) + ",\"op\":\"x\"}\n";
    // The last request has no newline and still gets an answer. It also has no `op`, which is
    // reported as an empty name.
    options.input += "{\"id\":\"last, without newline\"}";
    auto result = run_program({helper(), "__computer"}, options);
    EXPECT_EQ(result.exit_code, 0);
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        expected +=
            "{\"error\":\"unknown op `x`\",\"id\":" + std::to_string(i) + ",\"ok\":false}\n";
    }
    expected += "{\"error\":\"unknown op ``\",\"id\":\"last, without newline\",\"ok\":false}\n";
    EXPECT_EQ(result.out, expected);
}

TEST(HelperWire, HostileInputNeverCrashesOrLosesALaterAnswer) {
    struct Case {
        const char* name;
        std::string line;
        std::string answer;  // expected first answer line
    };
    // The columns follow from the input. The 128th bracket passes the nesting limit. The NUL is
    // the 9th byte, after the 8 of `{"id":"a`; the length 13 is given because a C string would
    // stop there. The long line has 7 bytes before its 104857600 letters and a quote after them,
    // so it ends at column 104857608.
    const Case cases[] = {
        {"100 000 nested brackets", std::string(100000, '['),
         "{\"error\":\"bad request: recursion limit exceeded at line 1 column "
         "128\",\"id\":null,\"ok\":false}\n"},
        {"NUL bytes", std::string("{\"id\":\"a\0b\"}\0", 13),
         "{\"error\":\"bad request: control character (\\\\u0000-\\\\u001F) found while parsing a "
         "string at line 1 column 9\",\"id\":null,\"ok\":false}\n"},
        {"a 100 MB line", "{\"id\":\"" + std::string(100 << 20, 'x') + "\"",
         "{\"error\":\"bad request: EOF while parsing an object at line 1 column " +
             std::to_string((100 << 20) + 8) + "\",\"id\":null,\"ok\":false}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        // The second request shows that the helper goes on with the next line after a bad one.
        options.input = c.line + "\n{\"id\":2,\"op\":\"after\"}\n";
        auto result = run_program({helper(), "__computer"}, options);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out,
                  c.answer + "{\"error\":\"unknown op `after`\",\"id\":2,\"ok\":false}\n");
    }
}

TEST(HelperWire, StopsReadingAtBytesThatAreNotUtf8) {
    RunOptions options;
    // The byte 0xFF never occurs in UTF-8. Unlike malformed JSON, it gets no error answer: the
    // first line is answered, the input counts as ended there, and id 3 is never reached.
    options.input = "{\"id\":1}\n{\"id\":\"\xFF\"}\n{\"id\":3}\n";
    auto result = run_program({helper(), "__computer"}, options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "{\"error\":\"unknown op ``\",\"id\":1,\"ok\":false}\n");
}

TEST(HelperWire, AClosedStandardOutputEndsTheProcessWithZero) {
    RunOptions options;
    options.input = "{\"id\":1}\n{\"id\":2}\n";
    options.close_stdout = true;
    auto result = run_program({helper(), "__computer"}, options);
    EXPECT_FALSE(result.timed_out);
    // Writing to a pipe that nobody reads raises SIGPIPE by default, which would show here as a
    // signal instead of a normal exit.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
