// Where the helper finds the accessibility bus, through its wire: it never launches a session
// bus of its own (one that would outlive it), and accessibility reads as denied where the
// bus lists no application to read, with the answer saying so in a Linux desktop's words.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "support/helper_process.h"

// After gtest, whose names X11's macros (None) would otherwise replace.
#include <X11/Xlib.h>

namespace {

using common::Json;

// The helper's answer to one request line; a string saying why where none came or it is not
// JSON.
Json answer_to(test_support::Program& helper, const char* request) {
    helper.write_line(request);
    auto line = helper.read_line();
    if (!line) return "no answer: " + helper.err();
    auto answer = common::parse_json(*line);
    if (!answer) return "not JSON: " + *line;
    return *answer;
}

std::string accessibility_permission(test_support::Program& helper) {
    Json answer = answer_to(helper, R"({"id":1,"op":"permissions"})");
    if (!answer.is_object() || answer["ok"] != true) return "failed: " + answer.dump();
    return answer["result"]["accessibility"].get<std::string>();
}

// The error of a request that needs accessibility, in a Linux desktop's words.
std::string list_apps_error(test_support::Program& helper) {
    Json answer = answer_to(helper, R"({"id":2,"op":"list_apps"})");
    if (!answer.is_object() || answer["ok"] != false) return "not refused: " + answer.dump();
    return answer["error"].get<std::string>();
}

// The X selection through which libdbus's autolaunch publishes the session bus it starts.
std::string autolaunch_selection() {
    std::ifstream file("/etc/machine-id");
    std::string machine;
    std::getline(file, machine);
    const passwd* user = ::getpwuid(::getuid());
    return "_DBUS_SESSION_BUS_SELECTION_" + std::string(user ? user->pw_name : "") + "_" + machine;
}

TEST(AccessibilityBus, WithoutASessionBusAddressNoBusIsLaunched) {
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display) << "no X display";
    const Atom selection = XInternAtom(display.get(), autolaunch_selection().c_str(), False);
    ASSERT_EQ(XGetSelectionOwner(display.get(), selection), Window{0})
        << "a bus was launched before";
    {
        test_support::Program helper({"/usr/bin/env", "-u", "DBUS_SESSION_BUS_ADDRESS",
                                      test_support::bin("nivra-screen-helper"), "__computer"});
        EXPECT_EQ(accessibility_permission(helper), "denied");
        EXPECT_EQ(helper.finish(std::chrono::seconds(5)).code, 0);
        EXPECT_NE(helper.err().find("DBUS_SESSION_BUS_ADDRESS"), std::string::npos) << helper.err();
    }
    EXPECT_EQ(XGetSelectionOwner(display.get(), selection), Window{0})
        << "a session bus was launched and outlives the helper";
}

TEST(AccessibilityBus, ABusThatListsNoApplicationIsDenied) {
    // A bus of its own with no registry on it, as after the accessibility bus restarted.
    test_support::Program bus(
        {"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"});
    std::optional<std::string> address = bus.read_line(std::chrono::seconds(10));
    ASSERT_TRUE(address && !address->empty()) << bus.err();
    test_support::Program helper({test_support::bin("nivra-screen-helper"), "__computer"},
                                 {{"AT_SPI_BUS_ADDRESS", *address}});
    EXPECT_EQ(accessibility_permission(helper), "denied");
    EXPECT_EQ(list_apps_error(helper),
              "permission_missing: accessibility. The desktop's accessibility is off, or its "
              "accessibility bus lists no application: turn it on (computer.permissions "
              "{request: true} does) and start the applications again; the helper's README says "
              "what each toolkit needs.");
    // The session's own bus, whose applications registered on it, is granted.
    test_support::Program usual({test_support::bin("nivra-screen-helper"), "__computer"});
    EXPECT_EQ(accessibility_permission(usual), "granted");
}

}  // namespace
