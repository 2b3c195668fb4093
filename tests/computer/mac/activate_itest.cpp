// `is_frontmost` and `activate_app` on a desktop from a test scene, seen in its event log.
#include "computer/mac/activate.h"
#include "computer/mac/front_app.h"

#include <gtest/gtest.h>

#include <chrono>

#include "computer/ffi/accessibility.h"
#include "support/served_desktop.h"

namespace computer::mac {
namespace {

using common::Json;

const AppInfo kNotes{"Notes", "com.example.notes", {"Notes"}, 501};
const AppInfo kBrowser{"Browser", "com.example.browser", {"Browser"}, 502};

// The first window element of the application.
ffi::Cf first_window(pid_t pid) {
    ffi::Cf app = ffi::ax_application_element(pid);
    auto windows = ffi::ax_copy_attribute(app.get(), "AXWindows");
    if (!windows) return {};
    auto items = ffi::cf_array_items(windows->get());
    return items.empty() ? ffi::Cf() : ffi::Cf::retain(items.front());
}

std::vector<std::string> kinds(const std::vector<Json>& entries) {
    std::vector<std::string> out;
    for (const Json& e : entries) {
        std::string kind = e.value("kind", "");
        if (kind == "set") kind += " " + e.value("attribute", "");
        if (kind == "action") kind += " " + e.value("action", "");
        if (kind == "activate") kind += " by " + e.value("by", "");
        out.push_back(kind);
    }
    return out;
}

TEST(Activation, FrontmostFollowsThePerson) {
    test_support::ServedDesktop desktop("small.json");
    EXPECT_TRUE(is_frontmost(kNotes.pid));
    EXPECT_FALSE(is_frontmost(kBrowser.pid));
    desktop.verb({{"op", "front"}, {"bundle_id", "com.example.browser"}});
    EXPECT_TRUE(is_frontmost(kBrowser.pid));
    EXPECT_FALSE(is_frontmost(kNotes.pid));
    // A process the system does not know is never in front.
    EXPECT_FALSE(is_frontmost(99999));
}

TEST(Activation, AnAppInTheBackIsBroughtForwardWithItsWindowMain) {
    test_support::ServedDesktop desktop("small.json");
    ffi::Cf window = first_window(kBrowser.pid);
    ASSERT_TRUE(window);
    const std::uint64_t mark = desktop.log_mark();
    activate_app(kBrowser, window.get());
    EXPECT_TRUE(is_frontmost(kBrowser.pid));
    const std::vector<Json> log = desktop.log(mark);
    EXPECT_EQ(kinds(log), (std::vector<std::string>{"activate by appkit", "set AXFrontmost",
                                                    "action AXRaise", "set AXMain"}));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().value("options", 0), 2);
    // It came forward at once, so `open` was never needed.
    EXPECT_TRUE(desktop.log_of("tool", mark).empty());
}

TEST(Activation, AnAppAlreadyInFrontOnlyHasItsWindowRaised) {
    test_support::ServedDesktop desktop("small.json");
    ffi::Cf window = first_window(kNotes.pid);
    ASSERT_TRUE(window);
    std::uint64_t mark = desktop.log_mark();
    activate_app(kNotes, window.get());
    EXPECT_EQ(kinds(desktop.log(mark)), std::vector<std::string>{"action AXRaise"});

    mark = desktop.log_mark();
    activate_app(kNotes, nullptr);
    EXPECT_TRUE(desktop.log(mark).empty());
}

// Applications that come forward in their own ways (tests/scenes/mac_like.json).
class ActivationModels : public ::testing::Test {
  protected:
    // `activate_app` with the app's first window: how long it took.
    std::chrono::milliseconds activate(const AppInfo& app) {
        ffi::Cf window = first_window(app.pid);
        EXPECT_TRUE(window) << app.name;
        const auto started = std::chrono::steady_clock::now();
        activate_app(app, window.get());
        ended_ = std::chrono::system_clock::now();
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
    }
    // Seconds from the desktop's noting `pid` in front to the end of the last `activate`, on
    // the desktop log's own wall clock: a poll and the 40 ms settle, where waiting on to the
    // deadline would take a few hundred milliseconds more. It does not count the time the
    // machine takes to run `open`.
    double after_in_front(pid_t pid, std::uint64_t since) {
        // A granted AppKit request comes forward later ("activated"); `open` at once.
        for (const Json& e : desktop_.log(since))
            if (e.value("pid", 0) == pid &&
                (e.value("kind", "") == "activated" ||
                 (e.value("kind", "") == "activate" && e.value("by", "") == "open" &&
                  !e.value("refused", false))))
                return std::chrono::duration<double>(ended_.time_since_epoch()).count() -
                       e.value("t", 0.0);
        ADD_FAILURE() << pid << " never came forward";
        return -1;
    }
    std::vector<Json> opens(std::uint64_t since) {
        std::vector<Json> out;
        for (const Json& e : desktop_.log_of("tool", since))
            if (e.value("tool", "") == "open") out.push_back(e);
        return out;
    }

    test_support::ServedDesktop desktop_{"mac_like.json"};
    std::chrono::system_clock::time_point ended_;
};

// The exact pauses are proven on a manual clock in activate_test.cpp; the bounds here on the
// whole call leave a loaded machine its margin.

TEST_F(ActivationModels, ASlowAppIsWaitedForWithoutTheFallback) {
    const AppInfo sluggish{"Sluggish", "com.example.sluggish", {"Sluggish"}, 603};
    const std::uint64_t mark = desktop_.log_mark();
    const auto took = activate(sluggish);
    EXPECT_TRUE(is_frontmost(sluggish.pid));
    // 150 ms to come forward, then 40 ms to settle; `open` is due only at about 220 ms.
    EXPECT_GE(took.count(), 150 + 40);
    EXPECT_LT(took.count(), 500);  // the deadline
    EXPECT_LT(after_in_front(sluggish.pid, mark), 0.025 + 0.04 + 0.135);
    EXPECT_TRUE(opens(mark).empty());
}

TEST_F(ActivationModels, AnAppThatRefusesAppKitComesForwardThroughTheOneOpen) {
    const AppInfo stubborn{"Stubborn", "com.example.stubborn", {"Stubborn"}, 604};
    const std::uint64_t mark = desktop_.log_mark();
    const auto took = activate(stubborn);
    EXPECT_TRUE(is_frontmost(stubborn.pid));
    EXPECT_GE(took.count(), 220);
    EXPECT_LT(took.count(), 900);  // `open` is a process of its own
    EXPECT_LT(after_in_front(stubborn.pid, mark), 0.025 + 0.04 + 0.135);
    const std::vector<Json> ran = opens(mark);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0]["args"], Json::array({"-b", "com.example.stubborn"}));
}

TEST_F(ActivationModels, AnAppThatNeverComesForwardEndsAtTheDeadline) {
    const AppInfo stuck{"Stuck", "com.example.stuck", {"Stuck"}, 605};
    const std::uint64_t mark = desktop_.log_mark();
    const auto took = activate(stuck);
    EXPECT_FALSE(is_frontmost(stuck.pid));
    EXPECT_GE(took.count(), 500);
    EXPECT_LT(took.count(), 900);
    EXPECT_EQ(opens(mark).size(), 1u);
    // Every request was refused; the window was still raised and made main.
    for (const Json& e : desktop_.log_of("activate", mark))
        EXPECT_TRUE(e.value("refused", false)) << common::to_json(e);
    EXPECT_EQ(desktop_.log_of("action", mark).size(), 1u);
}

}  // namespace
}  // namespace computer::mac
