#include "platform/freedesktop/atspi_roles.h"

#include <array>
#include <utility>

namespace platform::linux_desktop {

namespace {

struct RoleRow {
    std::string_view name;
    std::string_view role;
    std::string_view subrole;  // empty: none
};

constexpr std::array<RoleRow, 62> kRoles = {{
    {"push button", "AXButton", ""},
    {"button", "AXButton", ""},
    {"push button menu", "AXMenuButton", ""},
    {"switch", "AXCheckBox", "AXSwitch"},
    {"check box", "AXCheckBox", ""},
    {"radio button", "AXRadioButton", ""},
    {"password text", "AXTextField", "AXSecureTextField"},
    {"terminal", "AXTextArea", ""},
    {"document text", "AXTextArea", ""},
    {"label", "AXStaticText", ""},
    {"static", "AXStaticText", ""},
    {"caption", "AXStaticText", ""},
    {"accelerator label", "AXStaticText", ""},
    {"paragraph", "AXStaticText", ""},
    {"heading", "AXHeading", ""},
    {"link", "AXLink", ""},
    {"slider", "AXSlider", ""},
    {"scroll bar", "AXScrollBar", ""},
    {"scroll pane", "AXScrollArea", ""},
    {"split pane", "AXSplitGroup", ""},
    {"menu bar", "AXMenuBar", ""},
    {"menu", "AXMenuItem", ""},
    {"popup menu", "AXMenu", ""},
    {"menu item", "AXMenuItem", ""},
    {"check menu item", "AXCheckBox", ""},
    {"radio menu item", "AXRadioButton", ""},
    {"tearoff menu item", "AXMenuItem", ""},
    {"page tab list", "AXTabGroup", ""},
    {"page tab", "AXRadioButton", "AXTabButton"},
    {"list", "AXList", ""},
    {"list box", "AXList", ""},
    {"list item", "AXRow", ""},
    {"table", "AXTable", ""},
    {"tree", "AXOutline", ""},
    {"tree table", "AXOutline", ""},
    {"table row", "AXRow", ""},
    {"tree item", "AXRow", ""},
    {"table cell", "AXCell", ""},
    {"column header", "AXButton", "AXSortButton"},
    {"table column header", "AXButton", "AXSortButton"},
    {"row header", "AXCell", ""},
    {"frame", "AXWindow", "AXStandardWindow"},
    {"window", "AXWindow", "AXStandardWindow"},
    {"dialog", "AXWindow", "AXDialog"},
    {"alert", "AXWindow", "AXDialog"},
    {"file chooser", "AXWindow", "AXDialog"},
    {"color chooser", "AXWindow", "AXDialog"},
    {"font chooser", "AXWindow", "AXDialog"},
    {"tool bar", "AXToolbar", ""},
    {"progress bar", "AXProgressIndicator", ""},
    {"level bar", "AXLevelIndicator", ""},
    {"image", "AXImage", ""},
    {"icon", "AXImage", ""},
    {"animation", "AXImage", ""},
    {"document web", "AXWebArea", ""},
    {"document frame", "AXWebArea", ""},
    {"application", "AXApplication", ""},
    {"date editor", "AXDateField", ""},
    {"tool tip", "AXHelpTag", ""},
    {"separator", "AXSplitter", ""},
    {"calendar", "AXGroup", ""},
    {"status bar", "AXGroup", ""},
}};

// Containers the walk passes through.
constexpr std::array<std::string_view, 20> kGroups = {
    "panel",          "filler",       "section",          "grouping",
    "form",           "layered pane", "root pane",        "glass pane",
    "internal frame", "viewport",     "redundant object", "embedded",
    "info bar",       "notification", "block quote",      "article",
    "landmark",       "drawing area", "canvas",           "option pane",
};

// Action names in lower case; the toolkits' own names are compared without regard to case
// (Qt's are "Press", "Toggle", "ShowMenu", "Increase", "Decrease").
//   GTK 3     click (buttons, check boxes, menu items), press (combo boxes), activate
//             (entries, expanders, links), toggle (toggle cells), expand or contract (tree
//             rows), menu / popup (popup menus)
//   GTK 4     click (buttons), toggle (check buttons, switches), activate (entries,
//             expanders, menu buttons), select (color swatches)
//   Qt        Press, Toggle, ShowMenu, Increase, Decrease
//   Gecko     press, click, jump (links), check / uncheck / cycle (check boxes), open (combo
//             boxes), select (options), switch (tabs), activate (text fields), click ancestor
//   Chromium  click, press, jump, check, uncheck, open, select, activate, click-ancestor
// "close", "collapse", "expand" and "edit" mean no AX action of the helper's.
constexpr std::pair<std::string_view, std::string_view> kActions[] = {
    {"click", "AXPress"},          {"press", "AXPress"},
    {"push", "AXPress"},           {"activate", "AXPress"},
    {"toggle", "AXPress"},         {"jump", "AXPress"},
    {"check", "AXPress"},          {"uncheck", "AXPress"},
    {"cycle", "AXPress"},          {"open", "AXPress"},
    {"select", "AXPress"},         {"switch", "AXPress"},
    {"click ancestor", "AXPress"}, {"click-ancestor", "AXPress"},
    {"clickancestor", "AXPress"},  {"expand or contract", "AXPress"},
    {"menu", "AXShowMenu"},        {"popup", "AXShowMenu"},
    {"showmenu", "AXShowMenu"},    {"increase", "AXIncrement"},
    {"decrease", "AXDecrement"},
};

bool same_name(std::string_view a, std::string_view lower_case) {
    if (a.size() != lower_case.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != lower_case[i]) return false;
    }
    return true;
}

AxRole text_entry_role(const StateSet& states) {
    if (states.has(AtspiState::multi_line)) return {"AXTextArea", std::nullopt};
    return {"AXTextField", std::nullopt};
}

}  // namespace

StateSet::StateSet(const std::vector<std::uint32_t>& words) {
    if (!words.empty()) bits_ = words[0];
    if (words.size() > 1) bits_ |= std::uint64_t(words[1]) << 32;
}

bool StateSet::has(AtspiState state) const {
    return (bits_ >> static_cast<unsigned>(state)) & 1u;
}

AxRole ax_role_of(std::string_view name, const StateSet& states) {
    if (name == "text" || name == "entry" || name == "editbar" || name == "spin button" ||
        name == "autocomplete")
        return text_entry_role(states);
    if (name == "toggle button") {
        if (states.has(AtspiState::expandable)) return {"AXDisclosureTriangle", std::nullopt};
        return {"AXCheckBox", "AXToggle"};
    }
    if (name == "combo box") {
        if (states.has(AtspiState::editable)) return {"AXComboBox", std::nullopt};
        return {"AXPopUpButton", std::nullopt};
    }
    for (const RoleRow& row : kRoles) {
        if (row.name != name) continue;
        if (row.subrole.empty()) return {row.role, std::nullopt};
        return {row.role, row.subrole};
    }
    for (std::string_view group : kGroups) {
        if (group == name) return {"AXGroup", std::nullopt};
    }
    return {"AXUnknown", std::nullopt};
}

bool is_text_role(std::string_view role) {
    return role == "AXTextField" || role == "AXTextArea" || role == "AXComboBox";
}

bool is_static_text_role(std::string_view role) {
    return role == "AXStaticText";
}

bool is_checked_role(std::string_view role) {
    return role == "AXCheckBox" || role == "AXRadioButton";
}

std::optional<std::string_view> ax_action_of(std::string_view action, std::string_view ax_role) {
    if (same_name(action, "activate") && is_text_role(ax_role)) return "AXConfirm";
    for (const auto& [name, ax] : kActions) {
        if (same_name(action, name)) return ax;
    }
    return std::nullopt;
}

}  // namespace platform::linux_desktop
