// How the accessibility bus's roles, actions, errors and text offsets read on the helper's side.
#include <gtest/gtest.h>

#include "platform/freedesktop/atspi_bus.h"
#include "platform/freedesktop/atspi_key_binding.h"
#include "platform/freedesktop/atspi_object.h"
#include "platform/freedesktop/atspi_roles.h"

namespace {

using namespace platform::linux_desktop;
namespace ffi = computer::ffi;

StateSet states(std::initializer_list<AtspiState> list) {
    std::vector<std::uint32_t> words(2, 0);
    for (AtspiState s : list) {
        auto n = static_cast<unsigned>(s);
        words[n / 32] |= 1u << (n % 32);
    }
    return StateSet(words);
}

TEST(AtspiRoles, MapOntoTheRolesAndSubrolesTheCoreReads) {
    struct Case {
        const char* name;
        StateSet states;
        const char* role;
        const char* subrole;  // "" for none
    };
    const Case cases[] = {
        {"push button", {}, "AXButton", ""},
        {"text", {}, "AXTextField", ""},
        {"text", states({AtspiState::multi_line}), "AXTextArea", ""},
        {"password text", {}, "AXTextField", "AXSecureTextField"},
        {"toggle button", {}, "AXCheckBox", "AXToggle"},
        {"toggle button", states({AtspiState::expandable}), "AXDisclosureTriangle", ""},
        {"combo box", {}, "AXPopUpButton", ""},
        {"combo box", states({AtspiState::editable}), "AXComboBox", ""},
        {"page tab", {}, "AXRadioButton", "AXTabButton"},
        {"dialog", {}, "AXWindow", "AXDialog"},
        {"frame", {}, "AXWindow", "AXStandardWindow"},
        {"label", {}, "AXStaticText", ""},
        {"heading", {}, "AXHeading", ""},
        {"column header", {}, "AXButton", "AXSortButton"},
        {"check menu item", {}, "AXCheckBox", ""},
        {"radio menu item", {}, "AXRadioButton", ""},
        {"filler", {}, "AXGroup", ""},
        {"something new", {}, "AXUnknown", ""},
    };
    for (const Case& c : cases) {
        AxRole r = ax_role_of(c.name, c.states);
        EXPECT_EQ(r.role, c.role) << c.name;
        EXPECT_EQ(r.subrole.value_or(""), c.subrole) << c.name;
    }
}

TEST(AtspiRoles, StatesAboveThirtyOneAreInTheSecondWord) {
    StateSet set({0, 1u << (static_cast<unsigned>(AtspiState::checkable) - 32)});
    EXPECT_TRUE(set.has(AtspiState::checkable));
    EXPECT_FALSE(set.has(AtspiState::focused));
}

TEST(AtspiRoles, ActionsMapOntoAxActions) {
    EXPECT_EQ(ax_action_of("click", "AXButton"), "AXPress");
    EXPECT_EQ(ax_action_of("press", "AXPopUpButton"), "AXPress");
    EXPECT_EQ(ax_action_of("activate", "AXButton"), "AXPress");
    // Return in a text field submits it: a click must not do that unasked.
    EXPECT_EQ(ax_action_of("activate", "AXTextField"), "AXConfirm");
    EXPECT_EQ(ax_action_of("showmenu", "AXButton"), "AXShowMenu");
    EXPECT_EQ(ax_action_of("edit", "AXCell"), std::nullopt);
}

TEST(AtspiRoles, EachToolkitsActionNamesMapOntoAxActions) {
    struct Case {
        const char* toolkit;
        const char* action;
        const char* role;
        std::optional<std::string_view> ax;
    };
    const Case cases[] = {
        {"GTK 3", "click", "AXCheckBox", "AXPress"},
        {"GTK 3", "press", "AXPopUpButton", "AXPress"},
        {"GTK 3", "expand or contract", "AXDisclosureTriangle", "AXPress"},
        {"GTK 4", "toggle", "AXCheckBox", "AXPress"},
        {"GTK 4", "select", "AXButton", "AXPress"},
        {"GTK 4", "peek", "AXTextField", std::nullopt},
        {"Qt", "Press", "AXButton", "AXPress"},
        {"Qt", "Toggle", "AXCheckBox", "AXPress"},
        {"Qt", "ShowMenu", "AXButton", "AXShowMenu"},
        {"Qt", "Increase", "AXSlider", "AXIncrement"},
        {"Qt", "Decrease", "AXSlider", "AXDecrement"},
        {"Qt", "SetFocus", "AXTextField", std::nullopt},
        {"Gecko", "check", "AXCheckBox", "AXPress"},
        {"Gecko", "uncheck", "AXCheckBox", "AXPress"},
        {"Gecko", "cycle", "AXCheckBox", "AXPress"},
        {"Gecko", "open", "AXPopUpButton", "AXPress"},
        {"Gecko", "close", "AXPopUpButton", std::nullopt},
        {"Gecko", "select", "AXMenuItem", "AXPress"},
        {"Gecko", "switch", "AXRadioButton", "AXPress"},
        {"Gecko", "jump", "AXLink", "AXPress"},
        {"Gecko", "activate", "AXTextField", "AXConfirm"},
        {"Gecko", "click ancestor", "AXStaticText", "AXPress"},
        {"Chromium", "click-ancestor", "AXStaticText", "AXPress"},
        {"Chromium", "Activate", "AXTextArea", "AXConfirm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ax_action_of(c.action, c.role), c.ax) << c.toolkit << " " << c.action;
}

TEST(AtspiKeyBinding, MenuShortcutsReadAsTheAttributesOfTheMenuSearch) {
    struct Case {
        const char* binding;
        std::optional<std::string> command_char;
        std::optional<std::int64_t> virtual_key;
        std::int64_t modifiers;
    };
    const Case cases[] = {
        {"s;<Alt>f:s;<Primary>s", "S", std::nullopt, 0},         // GTK 3
        {"a;<Alt>f:a;<Primary><Shift>s", "S", std::nullopt, 1},  // Shift
        {"<Control>q", "Q", std::nullopt, 0},                    // Qt, the shortcut alone
        {";;Ctrl+Shift+Z", "Z", std::nullopt, 1},                // the plus form
        {"o;<Alt>e:r:o;<Primary><Alt>u", "U", std::nullopt, 2},  // Option
        {"l;<Alt>e:l;<Primary><Shift>Delete", std::nullopt, 117, 1},
        {"u;<Alt>e:m:u;<Alt>Up", std::nullopt, 126, 2 | 8},  // no Control: no Command
        {";;F5", std::nullopt, 96, 8},
        {";;<Primary>plus", "+", std::nullopt, 0},
        {"Ctrl++", "+", std::nullopt, 0},
        {"<Primary>é", "é", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        std::optional<MenuShortcut> got = menu_shortcut_of(c.binding);
        ASSERT_TRUE(got) << c.binding;
        EXPECT_EQ(got->command_char, c.command_char) << c.binding;
        EXPECT_EQ(got->virtual_key, c.virtual_key) << c.binding;
        EXPECT_EQ(got->modifiers, c.modifiers) << c.binding;
    }
    // A mnemonic alone, an empty binding, and keys or modifiers this desktop does not know.
    for (const char* none :
         {"h;<Alt>f:e:h;", "", ";;", "<Alt>f;<Alt>f;", ";;<Primary>XF86Copy", ";;<Bogus>s"}) {
        EXPECT_EQ(menu_shortcut_of(none), std::nullopt) << none;
    }
}

// An object as a read gives it, for the attributes that follow from its facts.
struct FactsFixture {
    ObjectFacts facts;
    FactsFixture(const char* role_name, const char* name, StateSet set = {}) {
        facts.role_name = role_name;
        facts.states = set;
        facts.properties["Name"].text = name;
        facts.properties["Parent"].object = ObjectRef{":1.1", kRootPath};
    }
    std::optional<std::string> text(const char* attribute) const {
        auto value = attribute_of(facts, attribute);
        return value ? ffi::cf_string(value->get()) : std::nullopt;
    }
    std::optional<double> number(const char* attribute) const {
        auto value = attribute_of(facts, attribute);
        return value ? ffi::cf_number_double(value->get()) : std::nullopt;
    }
};

TEST(AtspiFacts, WindowsInsideWindowsAreGroups) {
    FactsFixture dialog("file chooser", "Open File");
    EXPECT_EQ(dialog.text("AXRole"), "AXWindow");
    FactsFixture nested("file chooser", "");
    nested.facts.properties["Parent"].object = ObjectRef{":1.1", "/org/a11y/atspi/accessible/7"};
    EXPECT_EQ(nested.text("AXRole"), "AXGroup");
    EXPECT_EQ(nested.text("AXSubrole"), std::nullopt);
}

TEST(AtspiFacts, HeadingsHeaderAndCheckMenuItemsReadAsOnAMac) {
    FactsFixture heading("heading", "Introduction");
    EXPECT_EQ(heading.text("AXTitle"), "Introduction");
    EXPECT_EQ(attribute_of(heading.facts, "AXValue").error(), ffi::kAxErrorNoValue);

    FactsFixture header("table column header", "Name");
    EXPECT_EQ(header.text("AXRole"), "AXButton");
    EXPECT_EQ(header.text("AXTitle"), "Name");

    FactsFixture on("check menu item", "Line Numbers", states({AtspiState::checked}));
    EXPECT_EQ(on.text("AXRole"), "AXCheckBox");
    EXPECT_EQ(on.number("AXValue"), 1);
    FactsFixture off("radio menu item", "Tango");
    EXPECT_EQ(off.text("AXRole"), "AXRadioButton");
    EXPECT_EQ(off.number("AXValue"), 0);
}

TEST(AtspiFacts, APopupButtonShowsItsChosenOptionLabelledByItsName) {
    FactsFixture select("combo box", "Country");
    select.facts.chosen_option = "France";
    EXPECT_EQ(select.text("AXValue"), "France");
    EXPECT_EQ(select.text("AXDescription"), "Country");
    // A GTK combo box's name is its chosen item already.
    FactsFixture combo("combo box", "Middle");
    combo.facts.chosen_option = "Middle";
    EXPECT_EQ(combo.text("AXValue"), "Middle");
    EXPECT_EQ(combo.text("AXDescription"), std::nullopt);
    FactsFixture unread("combo box", "Left");
    EXPECT_EQ(unread.text("AXValue"), "Left");
}

TEST(AtspiFacts, MenuItemsCarryTheirShortcutOthersNone) {
    FactsFixture save("menu item", "Save As...");
    save.facts.key_binding = "a;<Alt>f:a;<Primary><Shift>s";
    EXPECT_EQ(save.text("AXMenuItemCmdChar"), "S");
    EXPECT_EQ(save.number("AXMenuItemCmdModifiers"), 1);
    EXPECT_EQ(attribute_of(save.facts, "AXMenuItemCmdVirtualKey").error(), ffi::kAxErrorNoValue);
    FactsFixture button("push button", "Save");
    button.facts.key_binding = "s;;<Primary>s";
    EXPECT_EQ(attribute_of(button.facts, "AXMenuItemCmdChar").error(), ffi::kAxErrorNoValue);
    EXPECT_NE(parts_for_attribute("AXMenuItemCmdChar") & kPartKeyBinding, 0u);
}

TEST(AtspiBus, ErrorsMapOntoTheAccessibilityCodes) {
    EXPECT_EQ(code_of_dbus_error("org.freedesktop.DBus.Error.NoReply"),
              ffi::kAxErrorCannotComplete);
    EXPECT_EQ(code_of_dbus_error("org.freedesktop.DBus.Error.Timeout"),
              ffi::kAxErrorCannotComplete);
    EXPECT_EQ(code_of_dbus_error("org.freedesktop.DBus.Error.ServiceUnknown"),
              ffi::kAxErrorInvalidElement);
    EXPECT_EQ(code_of_dbus_error("org.freedesktop.DBus.Error.UnknownObject"),
              ffi::kAxErrorInvalidElement);
    EXPECT_EQ(code_of_dbus_error("org.freedesktop.DBus.Error.UnknownMethod"),
              ffi::kAxErrorAttributeUnsupported);
    EXPECT_EQ(code_of_dbus_error("org.freedesktop.DBus.Error.AccessDenied"),
              ffi::kAxErrorApiDisabled);
    EXPECT_EQ(code_of_dbus_error("org.example.Whatever"), ffi::kAxErrorFailure);
}

TEST(AtspiText, CharacterOffsetsAndUtf16UnitsConvertBothWays) {
    const std::string text = "a😀é\xE4\xB8\xAD";  // a, an astral emoji, é, 中
    EXPECT_EQ(utf16_offset(text, 0), 0);
    EXPECT_EQ(utf16_offset(text, 2), 3);
    EXPECT_EQ(utf16_offset(text, 4), 5);
    EXPECT_EQ(utf16_offset(text, 99), 5);  // past the end clamps
    EXPECT_EQ(character_offset(text, 3), 2);
    EXPECT_EQ(character_offset(text, 5), 4);
    // A unit inside the emoji counts as the whole character.
    EXPECT_EQ(character_offset(text, 2), 2);
}

}  // namespace
