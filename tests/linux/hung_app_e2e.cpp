// An application that stops answering (stopped with SIGSTOP), through the helper's wire: a
// capture and a click fail with the timeout's own text within about one timeout, never an
// `ok` with the part of the tree that was read, and the application answers again once it
// runs on.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/helper_process.h"
#include "support/stopped_process.h"
#include "support/widget_factory.h"

namespace {

using common::Json;
using Clock = std::chrono::steady_clock;

using test_support::kWidgetFactory;
constexpr const char* kTimeoutText = "the app did not respond to accessibility (it may be busy)";
// One accessibility timeout (3 s) and the helper's own work around it.
constexpr auto kOneTimeout = std::chrono::milliseconds(5500);

pid_t pid_of(test_support::HelperProcess& helper, const std::string& bundle_id) {
    Json apps = test_support::result_of(helper.request({{"op", "list_apps"}}));
    for (const Json& app : apps["apps"])
        if (app["bundle_id"] == bundle_id) return app["pid"].get<pid_t>();
    return 0;
}

using test_support::Stopped;

class HungApp : public ::testing::Test {
  protected:
    Json tool(const std::string& name, Json args) {
        args["app"] = kWidgetFactory;
        return helper_.request(
            {{"op", "tool"}, {"tool", name}, {"session", session_}, {"args", std::move(args)}});
    }

    test_support::HelperProcess helper_{{}};
    std::string session_ = "hung-" + std::to_string(::getpid());
};

TEST_F(HungApp, CaptureAndClickFailAsATimeoutWithinOneTimeoutEach) {
    const pid_t pid = pid_of(helper_, kWidgetFactory);
    ASSERT_NE(pid, 0);
    Json before = helper_.get_state({{"app", kWidgetFactory}, {"screenshot", false}}, session_);
    ASSERT_TRUE(before.is_object()) << before.dump();
    const std::string tree = before["tree"].get<std::string>();
    const std::size_t button = tree.find("button \"");
    ASSERT_NE(button, std::string::npos) << tree;
    const int element = std::stoi(tree.substr(tree.find('[', button) + 1));
    {
        Stopped stopped(pid);
        Clock::time_point start = Clock::now();
        Json state = helper_.get_state({{"app", kWidgetFactory}, {"screenshot", false}}, session_);
        EXPECT_EQ(state, kTimeoutText);
        EXPECT_LT(Clock::now() - start, kOneTimeout);

        start = Clock::now();
        Json clicked = tool("computer_click", {{"element", element}});
        EXPECT_EQ(clicked["ok"], false) << clicked.dump().substr(0, 400);
        EXPECT_EQ(clicked.value("error", ""), kTimeoutText) << clicked.dump().substr(0, 400);
        EXPECT_LT(Clock::now() - start, kOneTimeout);
    }
    // Running again (given a moment to answer what waited), it is read as before by the
    // same helper.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Json after = helper_.get_state({{"app", kWidgetFactory}, {"screenshot", false}}, session_);
    ASSERT_TRUE(after.is_object()) << after.dump();
    EXPECT_EQ(after["elements"], before["elements"]);
}

}  // namespace
