// What the Wayland build answers in a session it cannot serve: the compositor named, or the
// missing display, instead of failures of its first calls.
#include <gtest/gtest.h>

#include <string>

#include "support/helper_process.h"

namespace {

TEST(WaylandSession, UnsupportedSessionsAreNamedInTheAnswer) {
    const std::string no_ipc =
        ") is not supported: the helper needs sway or a compositor that answers sway's IPC "
        "(SWAYSOCK is not set)";
    struct Case {
        test_support::Environment env;
        std::string error;
    } cases[] = {
        {{{"SWAYSOCK", ""}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
         "this Wayland desktop (GNOME" + no_ipc},
        {{{"SWAYSOCK", ""}, {"XDG_CURRENT_DESKTOP", ""}, {"XDG_SESSION_DESKTOP", "KDE"}},
         "this Wayland desktop (KDE" + no_ipc},
        {{{"SWAYSOCK", ""}, {"XDG_CURRENT_DESKTOP", ""}, {"XDG_SESSION_DESKTOP", ""}},
         "this Wayland desktop (an unknown compositor" + no_ipc},
        {{{"WAYLAND_DISPLAY", ""}},
         "the Wayland desktop is not available: WAYLAND_DISPLAY is not set"},
    };
    for (const Case& c : cases) {
        test_support::HelperProcess helper(c.env);
        common::Json answer = helper.request({{"id", 1}, {"op", "list_apps"}});
        ASSERT_EQ(answer["ok"], false) << answer.dump();
        EXPECT_NE(answer["error"].get<std::string>().find(c.error), std::string::npos)
            << answer.dump();
    }
}

}  // namespace
