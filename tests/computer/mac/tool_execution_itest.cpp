// execute_tool's own rules against a desktop: nothing runs without Accessibility
// permission, unknown names are refused, and activation is handed the captured window.
#include <gtest/gtest.h>

#include "tool_desktop.h"

namespace computer::mac {
namespace {

using tool_testing::Json;
using Strings = std::vector<std::string>;

// Pins down the order of the checks in `execute_tool` and what it passes to its callbacks.
// Permission comes first, then the tool's name, and only a call that passes both can reach the
// person guard or the activation. The fixture's callbacks count and record their calls, so a test
// can show that a refused call never got that far.
class ToolExecution : public tool_testing::ToolsOnDesktop {};

TEST_F(ToolExecution, WithoutAccessibilityPermissionNoToolRuns) {
    // Looked up while accessibility still works, since `number_of` reads through it.
    const std::uint64_t save = number_of("save");
    desktop_.verb({{"op", "permission"}, {"name", "accessibility"}, {"on", false}});
    // `computer_hover` is no known tool and the scroll has no arguments, yet both must get the
    // permission message: permission is checked before either.
    const std::vector<std::pair<std::string, Json>> calls = {
        {"computer_click", {{"element", save}}},
        {"computer_key", {{"keys", "return"}}},
        {"computer_type", {{"text", "x"}, {"via", "keys"}}},
        {"computer_scroll", Json::object()},
        {"computer_hover", Json::object()},
    };
    for (const auto& [tool, args] : calls) {
        SCOPED_TRACE(tool);
        common::Result<std::string> done = run(tool, args);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().render(),
                  "permission_missing: accessibility. Grant this app Accessibility in System "
                  "Settings → Privacy & Security (computer.permissions {request: true} opens it).");
        EXPECT_TRUE(events().empty());
        EXPECT_TRUE(logged("action").empty());
    }
}

TEST_F(ToolExecution, NamesOutsideTheSevenActionToolsAreRefused) {
    // Names must match exactly, including case.
    for (const std::string tool : {"computer_hover", "computer_wait", "computer_get_state",
                                   "computer_steps", "", "Computer_click"}) {
        SCOPED_TRACE(tool);
        // Foreground is requested so that a name checked too late would show up as a guard call or
        // an activation.
        common::Result<std::string> done = run(tool, {{"foreground", true}});
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().render(), "unknown computer tool `" + tool + "`");
    }
    EXPECT_EQ(guard_calls_, 0);
    EXPECT_TRUE(activations_.empty());
}

TEST_F(ToolExecution, ActivationGetsTheCapturedWindowOrNone) {
    ASSERT_TRUE(run("computer_key", {{"keys", "tab"}, {"foreground", true}}));
    ASSERT_EQ(activations_, (Strings{"Editor"}));
    ASSERT_TRUE(activated_window_);
    EXPECT_EQ(ffi::copy_string_attr(activated_window_.get(), "AXTitle"), "Draft");

    // With no state stored there is no captured window to hand over, but typing at the focus still
    // runs. The recorded window is reset so the first run's cannot linger.
    store_.states.clear();
    activated_window_ = ffi::Cf();
    ASSERT_TRUE(run("computer_type", {{"text", "x"}, {"foreground", true}}));
    // The second entry proves that the callback ran; the empty window alone would look the same if
    // it had not.
    EXPECT_EQ(activations_, (Strings{"Editor", "Editor"}));
    EXPECT_FALSE(activated_window_);
}

TEST_F(ToolExecution, ForegroundIsReadStrictly) {
    // Only JSON true asks for the foreground.
    for (const Json& flag : {Json("true"), Json(1), Json(nullptr)}) {
        SCOPED_TRACE(flag.dump());
        common::Result<std::string> done =
            run("computer_key", {{"keys", "tab"}, {"foreground", flag}});
        ASSERT_TRUE(done) << done.error().render();
        EXPECT_TRUE(done->starts_with("pressed tab; key events went to the app in the background"));
    }
    // All three flags took the background path, which does not consult the guard.
    EXPECT_EQ(guard_calls_, 0);
}

}  // namespace
}  // namespace computer::mac
