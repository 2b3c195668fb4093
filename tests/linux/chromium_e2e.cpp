// An agent's task in Chromium, through the wire alone: the browser opened by its desktop entry,
// an order form opened from the address bar, its check box and Send button pressed in the
// background through their actions, the name typed in the foreground (Chromium's fields take
// no text through accessibility), and the page's answer read back from a fresh state.
#include <gtest/gtest.h>

#include "linux/support/agent_task.h"
#include "linux/support/order_form.h"

namespace {

using common::Json;
using linux_test::element;

TEST(Chromium, FillsAndSendsAFormInTheBackgroundAndTheForeground) {
    linux_test::AgentTask task("chromium");
    Json opened = task.open();
    ASSERT_EQ(opened["ok"], true) << opened.dump().substr(0, 400);
    linux_test::OrderForm form;
    std::string tree = form.open_in(task, "textfield \"Address and search bar\"");
    ASSERT_NE(tree.find("webarea \"Order form\""), std::string::npos) << tree;

    const int box = element(tree, "checkbox \"Gift wrap\"", {"checked"});
    ASSERT_NE(box, 0) << tree;
    Json checked = task.tool("computer_click", {{"element", box}});
    ASSERT_EQ(checked["ok"], true) << checked.dump().substr(0, 400);
    tree = task.tree_with("checkbox \"Gift wrap\" checked");
    EXPECT_NE(element(tree, "checkbox \"Gift wrap\" checked"), 0) << tree;

    Json refused = task.tool("computer_type",
                             {{"element", element(tree, "textfield \"Name\"")}, {"text", "Ada"}});
    EXPECT_NE(refused.dump().find("retry with foreground: true"), std::string::npos)
        << refused.dump().substr(0, 400);
    Json typed = task.tool(
        "computer_type",
        {{"element", element(tree, "textfield \"Name\"")}, {"text", "Ada"}, {"foreground", true}});
    ASSERT_EQ(typed["ok"], true) << typed.dump().substr(0, 400);

    Json sent = task.tool("computer_click", {{"element", element(task.tree(), "button \"Send\"")}});
    ASSERT_EQ(sent["ok"], true) << sent.dump().substr(0, 400);
    tree = task.tree_with("Sent for Ada with gift wrap");
    EXPECT_NE(tree.find("statictext \"Sent for Ada with gift wrap\""), std::string::npos) << tree;
}

}  // namespace
