// The action tools through the helper's wire on the widget factory, as an agent drives it: a
// background click through the accessibility action, typing into a field and reading it back
// in a fresh state, setting a slider, a batch of steps, and background input that X11 cannot
// deliver refused with its retry hint. A build whose helper does not offer the action tools
// yet skips these.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "linux/support/agent_task.h"
#include "support/helper_process.h"
#include "support/widget_factory.h"

namespace {

using common::Json;

using test_support::kWidgetFactory;

using linux_test::element;

class WireActions : public ::testing::Test {
  protected:
    Json tool(const std::string& name, Json args) {
        args["app"] = kWidgetFactory;
        return helper_.request(
            {{"op", "tool"}, {"tool", name}, {"session", session_}, {"args", std::move(args)}});
    }
    std::string tree() {
        Json state = helper_.get_state({{"app", kWidgetFactory}, {"screenshot", false}}, session_);
        return state.is_object() ? state["tree"].get<std::string>() : std::string();
    }
    void SetUp() override {
        Json probe = tool("computer_click", {{"element", 1}});
        if (probe["ok"] == false && probe["error"].get<std::string>().find(
                                        "not available in this build") != std::string::npos)
            GTEST_SKIP() << "this helper does not offer the action tools yet";
    }

    test_support::HelperProcess helper_{{}};
    std::string session_ = "wire-" + std::to_string(::getpid());
};

TEST_F(WireActions, BackgroundClickChecksTheBoxThroughItsAction) {
    const std::string before = tree();
    const int box = element(before, "checkbox \"checkbutton\" [", {"checked", "disabled"});
    ASSERT_NE(box, 0) << before;
    Json clicked = tool("computer_click", {{"element", box}});
    ASSERT_EQ(clicked["ok"], true) << clicked.dump().substr(0, 400);
    EXPECT_NE(clicked.dump().find("AXPress"), std::string::npos) << clicked.dump().substr(0, 400);
    // One more checked check box than before.
    auto count = [](const std::string& t) {
        std::size_t n = 0;
        for (std::size_t at = t.find("checkbox \"checkbutton\" checked ["); at != std::string::npos;
             at = t.find("checkbox \"checkbutton\" checked [", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(tree()), count(before) + 1);
    tool("computer_click",
         {{"element", element(tree(), "checkbox \"checkbutton\" checked [", {"disabled"})}});
}

TEST_F(WireActions, TypedTextIsReadBackInAFreshState) {
    const int field = element(tree(), "textfield value=\"entry\" [", {"disabled"});
    ASSERT_NE(field, 0);
    Json typed = tool("computer_type",
                      {{"element", field}, {"text", "typed by the agent"}, {"clear", true}});
    ASSERT_EQ(typed["ok"], true) << typed.dump().substr(0, 400);
    const std::string after = tree();
    const int same = element(after, "textfield value=\"typed by the agent\" [");
    EXPECT_NE(same, 0) << after;
    tool("computer_type", {{"element", same}, {"text", "entry"}, {"clear", true}});
}

TEST_F(WireActions, SliderValueIsSet) {
    const int slider = element(tree(), "slider value=\"50\" [", {"disabled"});
    ASSERT_NE(slider, 0);
    Json set = tool("computer_set_value", {{"element", slider}, {"value", 80}});
    ASSERT_EQ(set["ok"], true) << set.dump().substr(0, 400);
    const int moved = element(tree(), "slider value=\"80\" [");
    EXPECT_NE(moved, 0);
    tool("computer_set_value", {{"element", moved}, {"value", 50}});
}

TEST_F(WireActions, BatchOfStepsEndsWithOneFreshState) {
    const std::string before = tree();
    const int field = element(before, "textfield value=\"entry\" [", {"disabled"});
    ASSERT_NE(field, 0);
    Json batch = tool("computer_steps",
                      {{"steps",
                        {{{"tool", "computer_type"},
                          {"args", {{"element", field}, {"text", "in a batch"}, {"clear", true}}}},
                         {{"tool", "computer_wait"}, {"args", {{"seconds", 0.1}}}}}}});
    ASSERT_EQ(batch["ok"], true) << batch.dump().substr(0, 600);
    EXPECT_NE(
        element(batch["result"]["tree"].get<std::string>(), "textfield value=\"in a batch\" ["), 0)
        << batch.dump().substr(0, 600);
    tool("computer_type", {{"element", element(tree(), "textfield value=\"in a batch\" [")},
                           {"text", "entry"},
                           {"clear", true}});
}

TEST_F(WireActions, BackgroundInputThatWouldBePostedIsRefusedWithTheRetryHint) {
    const std::string refused =
        "background input is not available on this desktop; retry with foreground: true";
    // Points are in the screenshot's pixels: a state with one comes first.
    ASSERT_TRUE(
        helper_.get_state({{"app", kWidgetFactory}, {"screenshot", true}}, session_).is_object());
    Json click = tool("computer_click", {{"x", 700}, {"y", 400}});
    ASSERT_EQ(click["ok"], false) << click.dump().substr(0, 300);
    EXPECT_NE(click["error"].get<std::string>().find(refused), std::string::npos) << click.dump();
    Json key = tool("computer_key", {{"keys", "escape"}});
    ASSERT_EQ(key["ok"], false) << key.dump().substr(0, 300);
    EXPECT_NE(key["error"].get<std::string>().find(refused), std::string::npos) << key.dump();
}

}  // namespace
