// Bringing an application to the front before keyboard input goes to it, and telling
// whether a process is the active application.
//
// `activate_app` asks AppKit and accessibility to bring the application forward, then
// watches for at most 500 ms; an application that has not come forward about 220 ms in gets
// one `open -b` of its bundle identifier, which some applications answer when they ignore
// the other requests. Nothing here fails: an application that never comes forward makes
// `activate_app` return at its deadline. Both block the calling (request) thread.
//
// The platform is reached through an `ActivationPlatform`, so the timing rules run the same
// against the system and against a fake on a manual clock.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "common/clock.h"
#include "computer/ffi/cf.h"
#include "computer/mac/apps.h"

namespace computer::mac {

inline constexpr std::chrono::milliseconds kActivationDeadline{500};
// The `open -b` fallback runs once less than this remains before the deadline.
inline constexpr std::chrono::milliseconds kActivationFallbackBefore{280};
inline constexpr std::chrono::milliseconds kActivationPoll{25};
// Time given to an application that has just come forward to settle.
inline constexpr std::chrono::milliseconds kActivationSettle{40};

class ActivationPlatform {
  public:
    virtual ~ActivationPlatform() = default;
    virtual bool is_frontmost(pid_t pid) = 0;
    // Asks AppKit to activate the application, ignoring other applications.
    virtual void activate_with_appkit(pid_t pid) = 0;
    // Sets the application element's "AXFrontmost" to true.
    virtual void set_frontmost(pid_t pid) = 0;
    // Performs "AXRaise" on the window; with `make_main` also sets its "AXMain" to true.
    virtual void raise_window(ffi::CfRef window, bool make_main) = 0;
    // Runs `open -b bundle_id` and waits for it to end; its outcome does not matter.
    virtual void open_bundle(const std::string& bundle_id) = 0;
};

// The system: accessibility, AppKit and the `open` tool.
class SystemActivation final : public ActivationPlatform {
  public:
    bool is_frontmost(pid_t pid) override;
    void activate_with_appkit(pid_t pid) override;
    void set_frontmost(pid_t pid) override;
    void raise_window(ffi::CfRef window, bool make_main) override;
    void open_bundle(const std::string& bundle_id) override;
};

// Makes `app` active and `window` (one of its window elements, may be null) its main
// window. An application already in front only has the window raised.
void activate_app(const AppInfo& app, ffi::CfRef window);
void activate_app(const AppInfo& app, ffi::CfRef window, ActivationPlatform& platform,
                  common::Clock& clock);

}  // namespace computer::mac
