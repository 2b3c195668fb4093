// How the accessibility bus's roles, states and actions read as the role, subrole and action
// names the helper's core works with.
//
// Roles are taken by the role name an object reports ("push button", "password text"), states
// by their numbers in the state set, actions by their names ("click", "activate"). The table
// of roles is in atspi_roles.cpp; anything it does not know is "AXUnknown" (a bare container
// the walk passes through). Pure functions; safe on any thread. Private to the Linux platforms.
//
//   push button, button                      AXButton
//   toggle button                            AXCheckBox / AXToggle (AXDisclosureTriangle when
//                                            it expands something)
//   switch                                   AXCheckBox / AXSwitch
//   check box                                AXCheckBox
//   radio button                             AXRadioButton
//   text, entry, editbar, spin button        AXTextField, or AXTextArea when multi-line
//   password text                            AXTextField / AXSecureTextField
//   terminal, document text                  AXTextArea
//   label, static, caption, paragraph        AXStaticText
//   heading                                  AXHeading (its text is its title)
//   link                                     AXLink
//   slider, scroll bar                       AXSlider, AXScrollBar
//   combo box                                AXPopUpButton, or AXComboBox when editable
//   menu bar / menu / popup menu             AXMenuBar / AXMenuBarItem or AXMenuItem / AXMenu
//   menu item                                AXMenuItem
//   check menu item, radio menu item         AXCheckBox, AXRadioButton (checked reads)
//   page tab list / page tab                 AXTabGroup / AXRadioButton with AXTabButton
//   list, list box / list item               AXList / AXRow
//   table, tree, tree table / row, tree item AXTable, AXOutline, AXOutline / AXRow
//   table cell, row header                   AXCell
//   column header, table column header       AXButton / AXSortButton
//   frame, window                            AXWindow / AXStandardWindow
//   dialog, alert, file/color/font chooser   AXWindow / AXDialog (a window role inside
//                                            another window reads as AXGroup: see
//                                            ObjectFacts::ax_role)
//   tool bar, status bar                     AXToolbar, AXGroup
//   progress bar, level bar                  AXProgressIndicator, AXLevelIndicator
//   image, icon, animation                   AXImage
//   document web, document frame             AXWebArea
//   application                              AXApplication
//   panels, fillers, sections, ...           AXGroup
//
// Actions, by their names in any case (the toolkits' names are listed in atspi_roles.cpp):
// "click", "press", "push", "activate", "toggle", "jump", "check", "uncheck", "cycle",
// "open", "select", "switch" and "click ancestor" are AXPress (the first one an object
// offers), except that "activate" on a text field or area (Return pressed in it) is
// AXConfirm; "menu", "popup" and "showmenu" are AXShowMenu; "expand or contract" is AXPress
// on a disclosure triangle; "increase" and "decrease" are AXIncrement and AXDecrement, which
// an object with a value steps through its value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::linux_desktop {

// State numbers of the accessibility bus.
enum class AtspiState : unsigned {
    active = 1,
    checked = 4,
    defunct = 6,
    editable = 7,
    enabled = 8,
    expandable = 9,
    expanded = 10,
    focusable = 11,
    focused = 12,
    modal = 16,
    multi_line = 17,
    pressed = 20,
    selectable = 22,
    selected = 23,
    sensitive = 24,
    showing = 25,
    single_line = 26,
    visible = 30,
    indeterminate = 32,
    checkable = 41,
    read_only = 43,
};

// The state set as sent: two 32-bit words, states 0-31 in the first.
class StateSet {
  public:
    StateSet() = default;
    explicit StateSet(const std::vector<std::uint32_t>& words);
    bool has(AtspiState state) const;

  private:
    std::uint64_t bits_ = 0;
};

struct AxRole {
    std::string_view role;
    std::optional<std::string_view> subrole;
};

AxRole ax_role_of(std::string_view role_name, const StateSet& states);

// Whether the value of an object of this role is its text (text fields and areas).
bool is_text_role(std::string_view ax_role);
// Whether the value is the object's name (static text).
bool is_static_text_role(std::string_view ax_role);
// Whether the value is its checked state as 0 or 1 (check boxes, radio buttons, tabs).
bool is_checked_role(std::string_view ax_role);

// The AX action an action of the bus is on an object of `ax_role`, if it is one.
std::optional<std::string_view> ax_action_of(std::string_view action_name,
                                             std::string_view ax_role);

}  // namespace platform::linux_desktop
