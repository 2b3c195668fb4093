/*
 * Starts an application through the system's `open`, waits for it to turn up in the list of
 * running applications, and returns its captured state. computer_open_app runs the steps strictly
 * in order, and a failed launch, wait or capture ends the call with that error. Whatever touches
 * the system goes through OpenAppSteps, and all waiting goes through the given clock.
 */
#include "computer/mac/open_app.h"

#include <nlohmann/json.hpp>

#include "common/utf8.h"
#include "computer/ffi/system_tools.h"
#include "computer/request_context.h"

namespace computer::mac {

namespace {

// The system error of a tool that would not start, under the tool's name.
common::Error open_not_started(const common::Error& error) {
    common::Error out("open");
    // With no causes to pass on, the message itself becomes the cause, so the reason is kept
    // either way.
    if (error.causes().empty()) return out.caused_by(error.message());
    for (const std::string& cause : error.causes()) out.caused_by(cause);
    return out;
}

common::Status launch(const std::string& bundle_id, OpenAppSteps& steps) {
    common::Result<common::ChildResult> ran = steps.run_open(bundle_id);
    if (!ran) return common::fail(open_not_started(ran.error()));
    // `open` did start but ended badly; its own error output is the explanation given.
    if (!ran->succeeded()) {
        const std::string stderr_text = common::decode_lossy(ran->standard_error);
        return common::fail("could not open " + bundle_id + ": " +
                            std::string(common::trim(stderr_text)));
    }
    return {};
}

std::optional<AppInfo> find_running(const std::string& bundle_id, OpenAppSteps& steps) {
    // The list is this call's own copy, so the match can be moved out of it. Letter case is
    // ignored, so an identifier typed in another case is still found.
    for (AppInfo& app : steps.running_apps())
        if (eq_ignore_ascii_case(app.bundle_id, bundle_id)) return std::move(app);
    return std::nullopt;
}

// The first application of `bundle_id` with a counted window, polled until the deadline.
common::Result<AppInfo> wait_for_window(const std::string& bundle_id, OpenAppSteps& steps,
                                        common::Clock& clock) {
    const common::Clock::Monotonic started = clock.now();
    for (;;) {
        if (std::optional<AppInfo> found = find_running(bundle_id, steps)) return *found;
        // Checked after the look, so an application that appears late is still taken. The
        // comparison is strict: if looks take no time they fall at 0, 200 ... 10000 ms, and one
        // more at 10200 ms comes before the failure.
        if (clock.now() - started > kOpenAppWindowDeadline) {
            return common::fail(bundle_id +
                                " started but shows no window yet; call computer_list_apps "
                                "again shortly");
        }
        clock.sleep_for(kOpenAppPoll);
    }
}

}  // namespace

SystemOpenAppSteps::SystemOpenAppSteps(
    std::function<void(const AppInfo&)> announce,
    std::function<common::Result<common::Json>(const AppInfo&)> capture)
    : announce_(std::move(announce)), capture_(std::move(capture)) {}

common::Result<common::ChildResult> SystemOpenAppSteps::run_open(const std::string& bundle_id) {
    return common::run_child(ffi::system_tool_path(ffi::SystemTool::open), {"-b", bundle_id});
}

std::vector<AppInfo> SystemOpenAppSteps::running_apps() {
    // The qualifier is needed: a plain running_apps() would name this method and recurse without
    // end.
    return mac::running_apps();
}

void SystemOpenAppSteps::announce(const AppInfo& app) {
    // An empty `announce_` is allowed and skipped. `capture_` has no such check and must hold a
    // function, as calling an empty std::function throws.
    if (announce_) announce_(app);
}

common::Result<common::Json> SystemOpenAppSteps::capture(const AppInfo& app) {
    return capture_(app);
}

common::Result<common::Json> computer_open_app(const common::Json& args, OpenAppSteps& steps,
                                               common::Clock& clock) {
    const std::optional<std::string> bundle_id = arg_string(args, "bundle_id");
    if (!bundle_id) return common::fail("missing bundle_id");
    TRY(launch(*bundle_id, steps));
    const AppInfo app = TRY(wait_for_window(*bundle_id, steps, clock));
    // The pause comes before both the overlay update and the capture, so the picture is not taken
    // in the first moment of the window. `app` is not read again afterwards.
    clock.sleep_for(kOpenAppSettle);
    steps.announce(app);
    common::Json state = TRY(steps.capture(app));
    state["done"] = "opened " + app.name;
    return state;
}

}  // namespace computer::mac
