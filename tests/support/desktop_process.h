// nivra-sim-desktop serving a scene as its own process, for one end-to-end test or
// benchmark, with the scratch folders of the helper and tools run against it. The person's
// verbs go to it over its socket, as the desktop's own clients send them; programs from
// build/bin run with its environment. The process is ended by its id when the object goes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "common/json.h"
#include "support/person_at_desktop.h"
#include "support/program.h"
#include "support/run_program.h"
#include "support/scratch.h"

namespace test_support {

class DesktopProcess : public PersonAtDesktop {
  public:
    // `scene` is a test scene's file name ("walk.json") or an absolute path.
    explicit DesktopProcess(const std::string& scene);
    ~DesktopProcess() override;

    // Whether it announced its socket ("KOV_SIM_SOCKET={path}") and serves.
    bool ready() const { return announcement_ == "KOV_SIM_SOCKET=" + socket_; }
    // The first line it printed.
    const std::string& announcement() const { return announcement_; }
    // What it wrote to standard error.
    std::string err() const { return process_.err(); }

    const std::string& socket() const { return socket_; }
    pid_t pid() const { return process_.pid(); }
    const Scratch& scratch() const { return scratch_; }
    std::string root() const { return scratch_.root(); }
    std::string home() const { return scratch_.home(); }
    // The environment of a helper or tool run against it.
    Environment environment() const { return scratch_.environment(socket_); }

    // Over its socket.
    common::Json control(common::Json request) override;

    // A program from build/bin with its environment, `env_changes` applied.
    RunResult tool(const std::string& name, const std::vector<std::string>& args,
                   const Environment& env_changes = {},
                   std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    // nivra-sim against it, as the person runs it.
    RunResult sim(const std::vector<std::string>& args) const;
    // What nivra-sim printed, a JSON value a line (it must succeed).
    std::vector<common::Json> sim_lines(const std::vector<std::string>& args) const;

    // SIGTERM, as the person stops it; its exit status (-1 after a signal).
    int stop();

  private:
    Scratch scratch_;
    std::string socket_;
    Program process_;
    std::string announcement_;
};

}  // namespace test_support
