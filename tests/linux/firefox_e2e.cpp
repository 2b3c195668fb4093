// An agent's task in Firefox ESR, through the wire alone: the browser opened by its desktop
// entry, an order form opened from the address bar, its check box pressed in the background
// through its action, the name typed (Firefox's fields ignore text set through accessibility,
// and the answer says to retry in the foreground), Send clicked in the foreground, and the
// page's answer read back from a fresh state.
#include <gtest/gtest.h>

#include "linux/support/agent_task.h"
#include "linux/support/order_form.h"

namespace {

using common::Json;
using linux_test::element;

TEST(Firefox, FillsAndSendsAFormInTheBackgroundAndTheForeground) {
    linux_test::AgentTask task("firefox-esr");
    linux_test::OrderForm form;
    std::string tree =
        linux_test::OrderForm::check_gift_wrap(task, form.open_in(task, "combobox \"Search"));

    const int field = element(tree, "textfield \"Name\"");
    Json inserted =
        task.tool("computer_type", {{"element", field}, {"text", "Ada"}, {"clear", true}});
    ASSERT_EQ(inserted["ok"], true) << inserted.dump().substr(0, 400);
    EXPECT_NE(inserted["result"]["done"].get<std::string>().find(
                  "if the app ignored it, retry with foreground: true"),
              std::string::npos)
        << inserted.dump().substr(0, 400);
    if (task.tree().find("textfield \"Name\" value=\"Ada\"") == std::string::npos) {
        Json typed =
            task.tool("computer_type", {{"element", field}, {"text", "Ada"}, {"foreground", true}});
        ASSERT_EQ(typed["ok"], true) << typed.dump().substr(0, 400);
    }

    Json sent = task.tool("computer_click", {{"element", element(task.tree(), "button \"Send\"")},
                                             {"foreground", true}});
    ASSERT_EQ(sent["ok"], true) << sent.dump().substr(0, 400);
    tree = task.tree_with("Sent for Ada with gift wrap");
    EXPECT_NE(tree.find("statictext \"Sent for Ada with gift wrap\""), std::string::npos) << tree;
}

}  // namespace
