// An agent's task in a GTK 3 application, the widget factory the desktop runs, through the
// wire alone: brought forward by computer_open_app (it runs already), a check box pressed in
// the background through its action, text typed into a field in the foreground as key events,
// and both read back from fresh states (then put back as they were).
#include <gtest/gtest.h>

#include "linux/support/agent_task.h"

namespace {

using common::Json;
using linux_test::element;

TEST(Gtk3WidgetFactory, ChecksABoxInTheBackgroundAndTypesInTheForeground) {
    linux_test::AgentTask task("gtk3-widget-factory");
    Json opened = task.open();
    ASSERT_EQ(opened["ok"], true) << opened.dump().substr(0, 400);
    std::string tree = task.tree_with("checkbox \"checkbutton\"");

    const int box = element(tree, "checkbox \"checkbutton\" [", {"disabled"});
    ASSERT_NE(box, 0) << tree;
    Json checked = task.tool("computer_click", {{"element", box}});
    ASSERT_EQ(checked["ok"], true) << checked.dump().substr(0, 400);
    tree = task.tree();
    EXPECT_NE(linux_test::line_of(tree, box).find(" checked "), std::string::npos) << tree;

    const int field = element(tree, "textfield value=\"entry\" [", {"disabled"});
    ASSERT_NE(field, 0) << tree;
    Json typed = task.tool(
        "computer_type",
        {{"element", field}, {"text", "typed in front"}, {"clear", true}, {"foreground", true}});
    ASSERT_EQ(typed["ok"], true) << typed.dump().substr(0, 400);
    EXPECT_NE(typed["result"]["done"].get<std::string>().find("as key events"), std::string::npos);
    tree = task.tree_with("value=\"typed in front\"");
    const int same = element(tree, "textfield value=\"typed in front\" [");
    EXPECT_NE(same, 0) << tree;

    task.tool("computer_type", {{"element", same}, {"text", "entry"}, {"clear", true}});
    task.tool("computer_click", {{"element", box}});
}

}  // namespace
