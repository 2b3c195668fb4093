// The tool `computer_open_app`: launches an application by bundle identifier with
// `open -b`, waits until it shows a counted window, tells the overlay, and answers with that
// window's captured state and "done": "opened {name}".
//
// The wait polls the running applications straight after `open` ends and then every 200 ms;
// once the application is there it is given 300 ms to settle. After 10 seconds without a
// counted window the tool fails and leaves the application running. It never activates the
// application itself: `open -b` brings one that already runs to the front. Blocks the
// request thread for the whole wait.
//
// The platform and the rest of the helper are reached through `OpenAppSteps`, so the timing
// rules run the same against the system and against a fake on a manual clock.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/clock.h"
#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/mac/apps.h"

namespace computer::mac {

inline constexpr std::chrono::milliseconds kOpenAppPoll{200};
inline constexpr std::chrono::seconds kOpenAppWindowDeadline{10};
inline constexpr std::chrono::milliseconds kOpenAppSettle{300};

class OpenAppSteps {
  public:
    virtual ~OpenAppSteps() = default;
    // Runs `open -b bundle_id` and waits for it to end.
    virtual common::Result<common::ChildResult> run_open(const std::string& bundle_id) = 0;
    virtual std::vector<AppInfo> running_apps() = 0;
    // The overlay update for the opened application.
    virtual void announce(const AppInfo& app) = 0;
    // The state of the application's window, as `computer_get_state` captures it.
    virtual common::Result<common::Json> capture(const AppInfo& app) = 0;
};

// The system's `open` and application list; the overlay and the capture as given.
class SystemOpenAppSteps final : public OpenAppSteps {
  public:
    SystemOpenAppSteps(std::function<void(const AppInfo&)> announce,
                       std::function<common::Result<common::Json>(const AppInfo&)> capture);

    common::Result<common::ChildResult> run_open(const std::string& bundle_id) override;
    std::vector<AppInfo> running_apps() override;
    void announce(const AppInfo& app) override;
    common::Result<common::Json> capture(const AppInfo& app) override;

  private:
    std::function<void(const AppInfo&)> announce_;
    std::function<common::Result<common::Json>(const AppInfo&)> capture_;
};

// The tool with its `args` (reads `bundle_id`).
common::Result<common::Json> computer_open_app(const common::Json& args, OpenAppSteps& steps,
                                               common::Clock& clock);

}  // namespace computer::mac
