#include "computer/mac/tree_text.h"

#include <array>
#include <charconv>

#include "computer/mac/tree_text_multi_line.h"
#include "computer/mac/tree_text_one_line.h"

namespace computer::mac {

namespace {

// Subroles that say more about an element than its role does.
constexpr std::array<std::string_view, 7> kNamingSubroles = {
    "AXTabButton",      "AXZoomButton",      "AXSearchField",      "AXCloseButton",
    "AXMinimizeButton", "AXSecureTextField", "AXFullScreenButton",
};

void append_role_name(std::string& out, std::string_view role,
                      const std::optional<std::string>& subrole) {
    std::string_view name = role;
    for (std::string_view naming : kNamingSubroles) {
        if (subrole && *subrole == naming) name = naming;
    }
    if (name.starts_with("AX")) name.remove_prefix(2);
    const std::size_t start = out.size();
    out.append(name);
    for (std::size_t i = start; i < out.size(); ++i) {
        if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
}

bool is_secure(const ElementInfo& info) {
    return info.subrole == "AXSecureTextField";
}

template <typename Sanitiser>
void append_quoted(std::string& out, std::string_view prefix, std::string_view text,
                   Sanitiser sanitise) {
    out.append(prefix);
    out.push_back('"');
    sanitise(out, text);
    out.push_back('"');
}

void append_value(std::string& out, const ElementInfo& info) {
    const std::string& role = info.role;
    if (role == "AXCheckBox" || role == "AXRadioButton") {
        if (!is_secure(info) && info.value == "1") out.append(" checked");
        return;
    }
    if (is_secure(info) || !info.value) return;
    const std::string& value = *info.value;
    if (info.static_text) return append_quoted(out, " ", value, append_one_line_text);
    if (info.label && value == *info.label) return;
    if (!value.empty()) {
        if (role == "AXTextArea")
            return append_quoted(out, " value=", value, append_multi_line_text);
        return append_quoted(out, " value=", value, append_one_line_text);
    }
    if (role == "AXTextArea" || role == "AXComboBox" || role == "AXTextField") {
        out.append(" value=\"\"");
    }
}

}  // namespace

std::string role_name(std::string_view role, const std::optional<std::string>& subrole) {
    std::string out;
    append_role_name(out, role, subrole);
    return out;
}

std::string one_line_text(std::string_view text) {
    std::string out;
    append_one_line_text(out, text);
    return out;
}

std::string multi_line_text(std::string_view text) {
    std::string out;
    append_multi_line_text(out, text);
    return out;
}

void append_element_line(std::string& out, const ElementInfo& info, std::size_t indent,
                         std::uint64_t n) {
    out.append(2 * indent, ' ');
    append_role_name(out, info.role, info.subrole);
    if (info.label) append_quoted(out, " ", *info.label, append_one_line_text);
    append_value(out, info);
    if (info.placeholder && info.value && info.value->empty()) {
        append_quoted(out, " placeholder=", *info.placeholder, append_one_line_text);
    }
    if (info.title && info.description && !info.static_text && *info.description != *info.title) {
        append_quoted(out, " desc=", *info.description, append_one_line_text);
    }
    if (!info.enabled) out.append(" disabled");
    if (info.focused) out.append(" focused");
    if (info.selected) out.append(" selected");
    char number[24];
    auto [number_end, ec] = std::to_chars(number, number + sizeof number, n);
    (void)ec;  // 24 bytes hold any 64-bit number
    out.append(" [").append(number, number_end).append("]\n");
}

std::string element_line(const ElementInfo& info, std::size_t indent, std::uint64_t n) {
    std::string out;
    append_element_line(out, info, indent, n);
    return out;
}

}  // namespace computer::mac
