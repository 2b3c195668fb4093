// The MCP server's link to its helper child: one request line out, its answer line back.
//
// The link starts the child when asked, and again whenever the child is gone: when it exited
// by itself (its idle timeout, a crash) the next call starts a new one and is answered
// normally. Each child gets a new tag (see state_id_tag.h). A child that ends without
// answering a call it was sent either exited cleanly, which the helper does only when it had
// stopped reading requests (its idle timeout came just before the call), or crashed: the
// first kind of call is sent again to a new child, the second fails, since the helper may
// have acted on it. Calls are served one at a time, in order; the link's methods may be
// called from any thread.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/json_fwd.h"
#include "mcp/helper_process.h"

namespace mcp {

struct HelperCommand {
    std::string program;
    std::vector<std::string> arguments{"__computer"};
};

// The helper's answer line as it came, with the tag of the child that wrote it.
struct HelperAnswer {
    std::string line;
    std::string tag;
};

class HelperLink {
  public:
    explicit HelperLink(HelperCommand command);

    // Starts the child now unless one is running.
    common::Status start();

    // Builds the request for the current child's tag, gives it the next "id", sends it and
    // waits for the answer with that id.
    using RequestBuilder = std::function<common::Json(const std::string& tag)>;
    common::Result<HelperAnswer> call(const RequestBuilder& build);

    // The running child's process id, if any (for tests and diagnostics).
    std::optional<int> child_pid();
    // How many children were started so far.
    std::uint64_t generation();

  private:
    common::Status ensure_child();

    HelperCommand command_;

    std::mutex mutex_;  // one call at a time; guards everything below
    std::optional<HelperProcess> child_;
    std::string tag_;
    std::uint64_t generation_ = 0;
    std::uint64_t next_id_ = 1;
};

}  // namespace mcp
