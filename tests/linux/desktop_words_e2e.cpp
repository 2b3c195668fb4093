// The answers that name a desktop's places and ways, in a Linux desktop's words: applications
// are desktop entries, an application that never joined the accessibility bus is said to be
// off it (after the moment a toolkit takes to join), and text that an application may have
// ignored is retried in the foreground.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "support/helper_process.h"
#include "support/temp_dir.h"

namespace {

using common::Json;

TEST(DesktopWords, UnknownApplicationIsLookedForAmongTheDesktopEntries) {
    test_support::HelperProcess helper({});
    const std::string error = test_support::error_of(helper.request(
        {{"op", "resolve"}, {"args", {{"app", "No Such Program"}, {"installed", true}}}}));
    EXPECT_EQ(error,
              "no app `No Such Program` found among the desktop entries (applications/*.desktop "
              "of the XDG data folders) or by entry id");
}

TEST(DesktopWords, ApplicationOffTheAccessibilityBusIsSaidToBe) {
    // GTK 3's demo started as with accessibility off: without its bridge.
    test_support::TempDir data("nivra-entries");
    std::filesystem::create_directories(data.path() / "applications");
    std::ofstream(data.path() / "applications" / "nivra-plain-demo.desktop")
        << "[Desktop Entry]\nType=Application\nName=Demo Without Bridge\n"
           "TryExec=gtk3-demo\nExec=env NO_AT_BRIDGE=1 gtk3-demo\n";
    test_support::HelperProcess helper({{"XDG_DATA_HOME", data.path().string()}});
    Json opened = helper.request({{"op", "tool"},
                                  {"tool", "computer_open_app"},
                                  {"session", "words"},
                                  {"args", {{"bundle_id", "nivra-plain-demo"}}}});
    Json listed = test_support::result_of(helper.request({{"op", "list_apps"}}));
    for (const Json& app : listed["apps"])
        if (app["bundle_id"] == "nivra-plain-demo") ::kill(app["pid"].get<pid_t>(), SIGTERM);
    ASSERT_EQ(opened["ok"], false) << opened.dump().substr(0, 400);
    EXPECT_EQ(opened["error"].get<std::string>().rfind(
                  "Demo Without Bridge is not on the accessibility bus; ", 0),
              0u)
        << opened.dump().substr(0, 400);
}

TEST(DesktopWords, IgnoredInsertionIsRetriedInTheForeground) {
    test_support::HelperProcess helper({});
    Json state = helper.get_state({{"app", "gtk3-widget-factory"}, {"screenshot", false}}, "words");
    ASSERT_TRUE(state.is_object()) << state.dump().substr(0, 300);
    const std::string tree = state["tree"].get<std::string>();
    const std::size_t line = tree.find("textfield value=\"entry\" [");
    ASSERT_NE(line, std::string::npos) << tree;
    const int field = std::stoi(tree.substr(tree.find('[', line) + 1));
    Json typed = test_support::result_of(helper.request({{"op", "tool"},
                                                         {"tool", "computer_type"},
                                                         {"session", "words"},
                                                         {"args",
                                                          {{"app", "gtk3-widget-factory"},
                                                           {"element", field},
                                                           {"text", "entry"},
                                                           {"clear", true}}}}));
    EXPECT_EQ(
        typed["done"],
        "replaced the text (accessibility); if the app ignored it, retry with foreground: true");
}

}  // namespace
