#include "support/run_program.h"

#include "support/files.h"
#include "support/temp_dir.h"

namespace test_support {

RunResult run_program(const std::vector<std::string>& argv, const RunOptions& options) {
    TempDir dir("nivra-run");
    const std::filesystem::path in = dir.path() / "in", out = dir.path() / "out";
    write_file(in, options.input);

    Program program(ProgramSetup{.argv = argv,
                                 .env = options.env,
                                 .input_file = in.string(),
                                 .output_file = options.close_stdout ? "" : out.string(),
                                 .output_closed = options.close_stdout});
    RunResult result;
    if (!program.started()) {
        result.exit_code = 127;  // as a shell reports a program it cannot run
        result.err = program.error();
        return result;
    }
    std::optional<ExitStatus> status = program.wait(options.timeout);
    if (!status) {
        status = program.kill();
        result.timed_out = true;
    }
    result.exit_code = status->code;
    result.signal = status->signal;
    if (!options.close_stdout) result.out = read_file(out);
    result.err = program.err();
    return result;
}

}  // namespace test_support
