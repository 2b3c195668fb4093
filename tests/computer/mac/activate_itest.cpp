// `is_frontmost` and `activate_app` on a desktop from a test scene, seen in its event log.
#include "computer/mac/activate.h"
#include "computer/mac/front_app.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace computer::mac
