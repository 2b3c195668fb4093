// One running `nivra-screen-helper __computer`, the MCP server's child.
//
// The child's standard input and output are pipes held here; its standard error is the
// server's own, so the helper's diagnostics reach the host's log unchanged. The object owns
// the process: destroying it closes the child's input, which the helper takes as the end of
// its work, waits a moment for it to exit, and kills it by its id only if it does not.
// One thread at a time.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/child_process.h"
#include "common/error.h"
#include "mcp/line_reader.h"

namespace mcp {

class HelperProcess {
  public:
    // Starts `program` with `arguments` (argv[0] is `program`) in the server's environment.
    static common::Result<HelperProcess> start(const std::string& program,
                                               const std::vector<std::string>& arguments);

    HelperProcess(HelperProcess&& other) noexcept;
    HelperProcess& operator=(HelperProcess&& other) noexcept;
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    ~HelperProcess();

    pid_t pid() const { return child_.pid(); }

    // Writes `line` and a "\n". Fails when the child no longer reads (it has ended).
    // REQUIRES: the process ignores SIGPIPE (nivra-mcp does from its start), so that writing
    // to a child that is gone fails instead of ending the process.
    common::Status send(std::string_view line);
    // The child's next line; none once its output has ended (the child exited or crashed).
    std::optional<std::string> read_line();
    // Whether the child's output has already ended, without waiting. The helper writes only
    // answers, so between calls anything to read means it is gone.
    bool ended();

    // Closes the child's input and waits for it to exit (killing it by its id if it has not
    // after a moment). Its exit status when it exited by itself; none after a signal.
    std::optional<int> end();

  private:
    explicit HelperProcess(common::ChildProcess child);

    common::ChildProcess child_;  // its standard input and output are pipes to here
    LineReader reader_;           // on the child's standard output
};

}  // namespace mcp
