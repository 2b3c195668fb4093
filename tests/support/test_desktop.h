// A simulated desktop for one test: the scene is loaded, served on a private socket, and
// this process's platform calls (and child processes, through KOV_SIM_SOCKET) go to it.
// Destroying it stops the server and removes its folder. One at a time per process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/json.h"
#include "sim/desktop.h"

namespace testing_support {

class TestDesktop {
  public:
    // `scene` is a file name in sim/scenes/test/ ("small.json"), or an absolute path.
    explicit TestDesktop(const std::string& scene);
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    sim::Desktop& desktop() { return *desktop_; }
    const std::string& socket() const { return socket_; }
    const std::string& root() const { return root_; }

    // A person's verb or tool call, answered in-process: the whole answer object
    // ({"v": ...}, {"error": ...} or {"ax": ...}).
    common::Json control(common::Json request);
    // The "v" of a verb that must succeed (a failing test otherwise gets null).
    common::Json verb(common::Json request);
    // Event-log entries after `since`.
    std::vector<common::Json> log(std::uint64_t since = 0);
    // The entries of one kind.
    std::vector<common::Json> log_of(const std::string& kind, std::uint64_t since = 0);
    // The number of the last log entry (for `since`).
    std::uint64_t log_mark();

  private:
    std::string folder_;
    std::string root_;
    std::string socket_;
    std::unique_ptr<sim::Desktop> desktop_;
    struct Server;
    std::unique_ptr<Server> server_;
};

}  // namespace testing_support
