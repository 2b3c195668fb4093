// The person guard on the X11 desktop, through the wire: while another X client types through
// XTest (xdotool, as a person's keyboard would), a foreground action is refused with
// person_active; once it stops and the screen saver's idle time passes the guard's threshold,
// the same action passes; and the helper's own XTest input is never taken for the person's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/helper_process.h"
#include "support/program.h"
#include "support/widget_factory.h"

namespace {

using common::Json;
using std::chrono::milliseconds;

using test_support::kWidgetFactory;

class PersonGuard : public ::testing::Test {
  protected:
    Json press_escape_in_the_foreground() {
        return helper_.request(
            {{"op", "tool"},
             {"tool", "computer_key"},
             {"session", session_},
             {"args", {{"app", kWidgetFactory}, {"keys", "escape"}, {"foreground", true}}}});
    }

    test_support::HelperProcess helper_{{}};
    std::string session_ = "guard-" + std::to_string(::getpid());
};

TEST_F(PersonGuard, ForegroundActionWaitsForAnotherClientsTypingToStop) {
    // Shift alone, every 100 ms for 8 s (longer than the guard waits): keys that type nothing
    // anywhere. It ends by itself, never between a key's press and its release.
    test_support::Program typist(
        {"/usr/bin/xdotool", "key", "--repeat", "80", "--delay", "100", "shift"});
    ASSERT_TRUE(typist.started()) << typist.error();
    std::this_thread::sleep_for(milliseconds(300));
    Json refused = press_escape_in_the_foreground();
    ASSERT_EQ(refused["ok"], false) << refused.dump().substr(0, 400);
    EXPECT_EQ(refused["error"].get<std::string>().rfind(
                  "person_active: the person is using this computer (keyboard or mouse ", 0),
              0u)
        << refused.dump().substr(0, 400);

    ASSERT_TRUE(typist.wait(std::chrono::seconds(15)).has_value());
    std::this_thread::sleep_for(milliseconds(1700));
    Json passed = press_escape_in_the_foreground();
    EXPECT_EQ(passed["ok"], true) << passed.dump().substr(0, 400);
}

TEST_F(PersonGuard, HelpersOwnInputIsNotThePersons) {
    ASSERT_EQ(press_escape_in_the_foreground()["ok"], true);
    // At once again: the idle time the first press left is the helper's own.
    const auto started = std::chrono::steady_clock::now();
    Json again = press_escape_in_the_foreground();
    EXPECT_EQ(again["ok"], true) << again.dump().substr(0, 400);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500))
        << "the guard waited for the helper's own key press";
}

}  // namespace
