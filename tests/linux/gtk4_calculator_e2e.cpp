// An agent's task in a GTK 4 application, GNOME Calculator, through the wire alone: opened by
// its desktop entry (GTK 4 joins the accessibility bus a moment after its window shows), its
// tree read (GTK 4 names its roles in words of its own and marks only its window showing),
// 6 × 7 pressed in the background through the buttons' actions, = clicked in the foreground,
// and the display read back from a fresh state.
#include <gtest/gtest.h>

#include "linux/support/agent_task.h"

namespace {

using common::Json;
using linux_test::element;

TEST(Gtk4Calculator, ComputesWithButtonsPressedInTheBackgroundAndTheForeground) {
    linux_test::AgentTask task("org.gnome.Calculator");
    Json opened = task.open();
    ASSERT_EQ(opened["ok"], true) << opened.dump().substr(0, 400);
    std::string tree = task.tree_with("button \"7");
    ASSERT_NE(tree.find("window \"Calculator\""), std::string::npos) << tree;
    ASSERT_NE(element(tree, "textarea"), 0) << tree;

    for (const char* button : {"button \"6", "button \"×", "button \"7"}) {
        Json pressed = task.tool("computer_click", {{"element", element(tree, button)}});
        ASSERT_EQ(pressed["ok"], true) << button << ": " << pressed.dump().substr(0, 400);
        EXPECT_NE(pressed["result"]["done"].get<std::string>().find("AXPress"), std::string::npos);
    }
    tree = task.tree_with("value=\"6×7\"");
    EXPECT_NE(tree.find("textarea \"GtkSourceView\" value=\"6×7\""), std::string::npos) << tree;

    Json equals = task.tool("computer_click",
                            {{"element", element(tree, "button \"=")}, {"foreground", true}});
    ASSERT_EQ(equals["ok"], true) << equals.dump().substr(0, 400);
    tree = task.tree_with("value=\"42\"");
    EXPECT_NE(tree.find("textarea \"GtkSourceView\" value=\"42\""), std::string::npos) << tree;
}

}  // namespace
