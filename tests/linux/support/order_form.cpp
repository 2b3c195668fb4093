#include "linux/support/order_form.h"

#include <gtest/gtest.h>

#include <fstream>

namespace linux_test {

namespace {

constexpr const char* kPage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>Order form</title></head><body>
<h1>Order form</h1>
<p><label>Name <input id="name"></label></p>
<p><label><input type="checkbox" id="gift"> Gift wrap</label></p>
<p><button onclick="send()">Send</button></p>
<p id="out">Not sent</p>
<script>
function send() {
  const gift = document.getElementById('gift').checked ? ' with gift wrap' : '';
  document.getElementById('out').textContent =
      'Sent for ' + document.getElementById('name').value + gift;
}
</script>
</body></html>
)html";

}  // namespace

OrderForm::OrderForm() {
    const std::filesystem::path page = folder_.path() / "order.html";
    std::ofstream(page) << kPage;
    address_ = "file://" + page.string();
}

std::string OrderForm::open_in(AgentTask& task, const std::string& address_bar) const {
    common::Json opened = task.open();
    EXPECT_EQ(opened["ok"], true) << opened.dump().substr(0, 400);
    const int bar = element(task.tree_with(address_bar), address_bar);
    EXPECT_NE(bar, 0) << "no address bar";
    common::Json typed = task.tool("computer_type", {{"element", bar},
                                                     {"text", address_},
                                                     {"clear", true},
                                                     {"submit", true},
                                                     {"foreground", true}});
    EXPECT_EQ(typed["ok"], true) << typed.dump().substr(0, 400);
    std::string tree = task.tree_with("statictext \"Not sent\"");
    EXPECT_NE(tree.find("webarea \"Order form\""), std::string::npos) << tree;
    return tree;
}

std::string OrderForm::check_gift_wrap(AgentTask& task, const std::string& tree) {
    const int box = element(tree, "checkbox \"Gift wrap\"", {"checked"});
    EXPECT_NE(box, 0) << tree;
    common::Json checked = task.tool("computer_click", {{"element", box}});
    EXPECT_EQ(checked["ok"], true) << checked.dump().substr(0, 400);
    std::string after = task.tree_with("checkbox \"Gift wrap\" checked");
    EXPECT_NE(element(after, "checkbox \"Gift wrap\" checked"), 0) << after;
    return after;
}

}  // namespace linux_test
