// A second real application, of another kind: the Mousepad text editor, its multi-line text
// area and its menus, through the helper's wire and the platform calls.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "computer/ffi/accessibility.h"
#include "computer/mac/apps.h"
#include "support/helper_process.h"

namespace {

namespace ffi = computer::ffi;
using common::Json;

constexpr const char* kEditor = "org.xfce.mousepad";

// The editor's process, waited for while it starts.
pid_t editor_pid() {
    for (int i = 0; i < 100; ++i) {
        for (const computer::mac::AppInfo& app : computer::mac::running_apps())
            if (app.bundle_id == kEditor) return app.pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

ffi::Cf first_of_role(ffi::CfRef element, std::string_view role, int depth = 0) {
    if (ffi::copy_string_attr(element, "AXRole") == role) return ffi::Cf::retain(element);
    auto children = ffi::ax_copy_attribute(element, "AXChildren");
    if (!children || depth > 40) return {};
    for (ffi::CfRef child : ffi::cf_array_items(children->get()))
        if (ffi::Cf found = first_of_role(child, role, depth + 1)) return found;
    return {};
}

TEST(TextEditor, TreeShowsItsMenusAndTextArea) {
    ASSERT_NE(editor_pid(), 0) << "Mousepad is not running";
    test_support::HelperProcess helper({});
    Json state = helper.get_state({{"app", "Mousepad"}, {"screenshot", false}});
    ASSERT_TRUE(state.is_object()) << state.dump();
    const std::string tree = state["tree"].get<std::string>();
    EXPECT_NE(tree.find("menuitem \"File\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("textarea value=\""), std::string::npos) << tree;
    EXPECT_NE(state["window"]["title"].get<std::string>().find("Mousepad"), std::string::npos);
}

TEST(TextEditor, MultiLineTextIsWrittenAndReadBack) {
    const pid_t pid = editor_pid();
    ASSERT_NE(pid, 0);
    ffi::Cf app = ffi::ax_application_element(pid);
    auto window = ffi::ax_copy_attribute(app.get(), "AXFocusedWindow");
    ASSERT_TRUE(window.has_value());
    ffi::Cf area = first_of_role(window->get(), "AXTextArea");
    ASSERT_TRUE(area);
    ASSERT_EQ(ffi::ax_set_attribute(area.get(), "AXValue",
                                    ffi::make_cf_string("first line\nsecond").get()),
              ffi::kAxSuccess);
    EXPECT_EQ(ffi::copy_string_attr(area.get(), "AXValue"), "first line\nsecond");
    // The cursor after "first", then text inserted there.
    ASSERT_EQ(
        ffi::ax_set_attribute(area.get(), "AXSelectedTextRange", ffi::make_ax_range({5, 0}).get()),
        ffi::kAxSuccess);
    ASSERT_EQ(
        ffi::ax_set_attribute(area.get(), "AXSelectedText", ffi::make_cf_string(" (edited)").get()),
        ffi::kAxSuccess);
    EXPECT_EQ(ffi::copy_string_attr(area.get(), "AXValue"), "first (edited) line\nsecond");
}

// The first element of the menus whose title starts with `title`.
ffi::Cf menu_item(ffi::CfRef element, std::string_view title, int depth = 0) {
    if (ffi::copy_string_attr(element, "AXTitle").value_or("").starts_with(title))
        return ffi::Cf::retain(element);
    auto children = ffi::ax_copy_attribute(element, "AXChildren");
    if (!children || depth > 6) return {};
    for (ffi::CfRef child : ffi::cf_array_items(children->get()))
        if (ffi::Cf found = menu_item(child, title, depth + 1)) return found;
    return {};
}

// What the keyboard tools' menu-shortcut search reads: the application's menu bar and each
// item's command character, modifiers and virtual key.
TEST(TextEditor, MenuItemsCarryTheirShortcuts) {
    const pid_t pid = editor_pid();
    ASSERT_NE(pid, 0);
    ffi::Cf app = ffi::ax_application_element(pid);
    auto bar = ffi::ax_copy_attribute(app.get(), "AXMenuBar");
    ASSERT_TRUE(bar.has_value()) << bar.error();
    EXPECT_EQ(ffi::copy_string_attr(bar->get(), "AXRole"), "AXMenuBar");
    auto number = [](ffi::CfRef item, const char* name) -> std::optional<double> {
        auto value = ffi::ax_copy_attribute(item, name);
        return value ? ffi::cf_number_double(value->get()) : std::nullopt;
    };
    struct Case {
        const char* title;
        std::optional<std::string> command_char;
        std::optional<double> modifiers;
        std::optional<double> virtual_key;
    };
    const Case cases[] = {
        {"Save As", "S", 1, std::nullopt},                       // <Primary><Shift>s
        {"Save", "S", 0, std::nullopt},                          // <Primary>s
        {"Delete Line", std::nullopt, 1, 117},                   // <Primary><Shift>Delete
        {"Save All", std::nullopt, std::nullopt, std::nullopt},  // a mnemonic alone
    };
    for (const Case& c : cases) {
        ffi::Cf item = menu_item(bar->get(), c.title);
        ASSERT_TRUE(item) << c.title;
        EXPECT_EQ(ffi::copy_string_attr(item.get(), "AXMenuItemCmdChar"), c.command_char)
            << c.title;
        EXPECT_EQ(number(item.get(), "AXMenuItemCmdModifiers"), c.modifiers) << c.title;
        EXPECT_EQ(number(item.get(), "AXMenuItemCmdVirtualKey"), c.virtual_key) << c.title;
    }
}

// The keyboard tools' menu search through the wire: a command shortcut in the background
// presses the menu item that carries it.
TEST(TextEditor, CommandShortcutsInTheBackgroundPressTheirMenuItems) {
    const pid_t pid = editor_pid();
    ASSERT_NE(pid, 0);
    ffi::Cf app = ffi::ax_application_element(pid);
    auto window = ffi::ax_copy_attribute(app.get(), "AXFocusedWindow");
    ASSERT_TRUE(window.has_value());
    ffi::Cf area = first_of_role(window->get(), "AXTextArea");
    ASSERT_TRUE(area);
    ASSERT_EQ(ffi::ax_set_attribute(area.get(), "AXValue", ffi::make_cf_string("abc").get()),
              ffi::kAxSuccess);
    test_support::HelperProcess helper({});
    auto key = [&](const char* combination) {
        return helper.request({{"op", "tool"},
                               {"tool", "computer_key"},
                               {"session", "menu-keys"},
                               {"args", {{"app", kEditor}, {"key", combination}}}});
    };
    Json indented = key("cmd+i");  // Edit → Increase Indent, <Primary>i
    ASSERT_EQ(indented["ok"], true) << indented.dump().substr(0, 400);
    EXPECT_NE(indented["result"]["done"].get<std::string>().find("Increase Indent"),
              std::string::npos)
        << indented["result"]["done"];
    const std::string value = ffi::copy_string_attr(area.get(), "AXValue").value_or("");
    EXPECT_TRUE(value.size() > 3 && value.ends_with("abc")) << value;
    Json outdented = key("cmd+u");  // Edit → Decrease Indent, <Primary>u
    ASSERT_EQ(outdented["ok"], true) << outdented.dump().substr(0, 400);
    EXPECT_EQ(ffi::copy_string_attr(area.get(), "AXValue"), "abc");
}

}  // namespace
