// How the accessibility bus's roles, actions, errors and text offsets read on the helper's side.
#include <gtest/gtest.h>

#include "platform/freedesktop/atspi_bus.h"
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
