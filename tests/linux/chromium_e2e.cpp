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
    linux_test::OrderForm form;
    std::string tree = linux_test::OrderForm::check_gift_wrap(
        task, form.open_in(task, "textfield \"Address and search bar\""));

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
