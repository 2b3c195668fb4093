// A simulated desktop in this process for one test or benchmark: the scene is loaded with
// its bundles under a private folder, served on a private socket that child processes find
// through KOV_SIM_SOCKET, and this process's platform calls go to it, over that socket (as
// the helper's do) or handed to it directly. Destroying it stops the server and removes the
// folder. One at a time per process.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/error.h"
#include "common/json.h"
#include "support/person_at_desktop.h"
#include "support/temp_dir.h"

namespace sim {
class Desktop;
struct Model;
}  // namespace sim

namespace test_support {

// How this process's platform calls reach the desktop.
enum class Reach { socket, in_process };

// Makes the desktop's model, its bundles written under `root`.
using ModelMaker = std::function<common::Result<sim::Model>(const std::string& root)>;

// A scene given as JSON, its model changed by `edit` (when given) before the desktop starts.
ModelMaker built_from(common::Json scene, std::function<void(sim::Model&)> edit = {});

// Sends this process's later platform calls to the desktop serving at `socket`.
void reach_desktop_at(const std::string& socket);

class ServedDesktop : public PersonAtDesktop {
  public:
    // `scene` is a test scene's file name ("small.json") or an absolute path.
    explicit ServedDesktop(const std::string& scene, Reach reach = Reach::socket);
    explicit ServedDesktop(const ModelMaker& make, Reach reach = Reach::socket);
    ~ServedDesktop() override;
    ServedDesktop(const ServedDesktop&) = delete;
    ServedDesktop& operator=(const ServedDesktop&) = delete;

    // Whether it serves; else why not (the failure is the calling test's too).
    bool ready() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    sim::Desktop& desktop() { return *desktop_; }
    const std::string& socket() const { return socket_; }
    const std::string& root() const { return root_; }

    // Sends this process's later platform calls over the socket or straight to the desktop.
    void reach(Reach how);

    // Answered in this process, as from a caller of no process.
    common::Json control(common::Json request) override;

  private:
    TempDir folder_{"nivra-desktop"};
    std::string root_;
    std::string socket_;
    std::string error_;
    std::unique_ptr<sim::Desktop> desktop_;
    struct Server;
    std::unique_ptr<Server> server_;
};

}  // namespace test_support
