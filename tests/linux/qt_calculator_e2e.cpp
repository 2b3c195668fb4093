// An agent's task in a Qt application, SpeedCrunch (Qt 5), through the wire alone: opened by
// its desktop entry, its tree read (the capture itself once made Qt's bridge crash), an
// expression written into its editor in the background through accessibility, return pressed
// in the foreground, and the result read back from a fresh state.
#include <gtest/gtest.h>

#include "linux/support/agent_task.h"

namespace {

using common::Json;
using linux_test::element;

TEST(QtCalculator, ComputesAnExpressionWrittenInTheBackground) {
    linux_test::AgentTask task("speedcrunch");
    Json opened = task.open();
    ASSERT_EQ(opened["ok"], true) << opened.dump().substr(0, 400);
    std::string tree = task.tree_with("menuitem \"Session\"");
    ASSERT_NE(tree.find("window \"SpeedCrunch\""), std::string::npos) << tree;
    EXPECT_NE(element(tree, "menuitem \"Edit\""), 0) << tree;

    // The expression editor is the window's last text area (the first shows the results).
    const std::vector<int> areas = linux_test::elements(tree, "textarea");
    const int editor = areas.empty() ? 0 : areas.back();
    ASSERT_NE(editor, 0) << tree;
    Json typed = task.tool("computer_type", {{"element", editor}, {"text", "6*7"}});
    ASSERT_EQ(typed["ok"], true) << typed.dump().substr(0, 400);
    EXPECT_NE(task.tree_with("value=\"6*7\"").find("value=\"6*7\""), std::string::npos);

    Json pressed = task.tool("computer_key", {{"keys", "return"}, {"foreground", true}});
    ASSERT_EQ(pressed["ok"], true) << pressed.dump().substr(0, 400);
    tree = task.tree_with("= 42");
    EXPECT_NE(tree.find("textarea value=\"6*7\\n= 42\""), std::string::npos) << tree;
}

}  // namespace
