#include "computer/mac/tree_text.h"

#include <array>

#include "common/utf8.h"

namespace computer::mac {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
constexpr std::size_t kOneLineLimit = 200;
constexpr std::size_t kMultiLineLimit = 400;
constexpr std::size_t kMultiLineHead = 120;
constexpr std::size_t kMultiLineTail = 260;

// Subroles that say more about an element than its role does.
constexpr std::array<std::string_view, 7> kNamingSubroles = {
    "AXTabButton",      "AXZoomButton",      "AXSearchField",      "AXCloseButton",
    "AXMinimizeButton", "AXSecureTextField", "AXFullScreenButton",
};

// Platform texts are UTF-8 in practice; anything else is repaired so the scans below
// always see whole sequences. `storage` keeps a repaired copy alive.
std::string_view as_valid_utf8(std::string_view text, std::string& storage) {
    if (common::is_valid_utf8(text)) return text;
    storage = common::decode_lossy(text);
    return storage;
}

// Byte offset just past the first `count` scalars of `text`, or npos when it has no more
// than `count`.
std::size_t offset_after_scalars(std::string_view text, std::size_t count) {
    std::size_t offset = 0;
    for (std::size_t seen = 0; offset < text.size(); ++seen) {
        if (seen == count) return offset;
        common::next_scalar(text, offset);
    }
    return std::string_view::npos;
}

// Byte offset where the last `count` scalars of `text` begin. REQUIRES: `text` holds at
// least `count` scalars.
std::size_t offset_of_last_scalars(std::string_view text, std::size_t count) {
    std::size_t offset = text.size();
    for (std::size_t seen = 0; seen < count; ++seen) {
        do {
            --offset;
        } while (offset > 0 && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80);
    }
    return offset;
}

void append_escaping_quotes(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '"') out.push_back('\\');
        out.push_back(c);
    }
}

// `line` without Unicode white space at its end. REQUIRES: `line` is not blank.
std::string_view trim_end(std::string_view line) {
    std::string_view trimmed = common::trim(line);
    return line.substr(0, static_cast<std::size_t>(trimmed.data() - line.data()) + trimmed.size());
}

// Lines of `text` (carriage returns already gone) with blank runs collapsed, trailing
// white space dropped, joined with line feeds, then escaped.
std::string collapse_and_escape_lines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    bool any_kept = false;
    bool blank_pending = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (common::trim(line).empty()) {
            blank_pending = any_kept;
            continue;
        }
        if (any_kept) out.append(blank_pending ? "\\n\\n" : "\\n");
        append_escaping_quotes(out, trim_end(line));
        any_kept = true;
        blank_pending = false;
    }
    return out;
}

std::string without_carriage_returns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') out.push_back(text[i]);
    }
    return out;
}

bool is_secure(const ElementInfo& info) {
    return info.subrole == "AXSecureTextField";
}

void append_quoted(std::string& out, std::string_view prefix, std::string_view text) {
    out.append(prefix);
    out.push_back('"');
    out.append(text);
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
    if (info.static_text) return append_quoted(out, " ", one_line_text(value));
    if (info.label && value == *info.label) return;
    if (!value.empty()) {
        const bool area = role == "AXTextArea";
        return append_quoted(out, " value=", area ? multi_line_text(value) : one_line_text(value));
    }
    if (role == "AXTextArea" || role == "AXComboBox" || role == "AXTextField") {
        append_quoted(out, " value=", "");
    }
}

}  // namespace

std::string role_name(std::string_view role, const std::optional<std::string>& subrole) {
    std::string_view name = role;
    for (std::string_view naming : kNamingSubroles) {
        if (subrole && *subrole == naming) name = naming;
    }
    if (name.starts_with("AX")) name.remove_prefix(2);
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string one_line_text(std::string_view raw) {
    std::string storage;
    const std::string_view text = as_valid_utf8(raw, storage);
    std::string flat;
    flat.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n') {
            flat.append("\\n");
        } else if (c != '\r') {
            flat.push_back(c);
        }
    }
    std::string_view trimmed = common::trim(flat);
    const std::size_t cut = offset_after_scalars(trimmed, kOneLineLimit);
    const bool shortened = cut != std::string_view::npos;
    if (shortened) trimmed = trimmed.substr(0, cut);
    std::string out;
    out.reserve(trimmed.size() + 8);
    append_escaping_quotes(out, trimmed);
    if (shortened) out.append(kEllipsis);
    return out;
}

std::string multi_line_text(std::string_view raw) {
    std::string storage;
    // Dropping every carriage return turns CR LF into LF and removes lone CRs alike.
    const std::string escaped =
        collapse_and_escape_lines(without_carriage_returns(as_valid_utf8(raw, storage)));
    const std::size_t head_end = offset_after_scalars(escaped, kMultiLineHead);
    if (head_end == std::string::npos) return escaped;
    if (offset_after_scalars(std::string_view(escaped).substr(head_end),
                             kMultiLineLimit - kMultiLineHead) == std::string::npos) {
        return escaped;
    }
    const std::size_t tail_start = offset_of_last_scalars(escaped, kMultiLineTail);
    std::string out;
    out.reserve(head_end + 5 + (escaped.size() - tail_start));
    out.append(escaped, 0, head_end);
    out.append(" ").append(kEllipsis).append(" ");
    out.append(escaped, tail_start);
    return out;
}

void append_element_line(std::string& out, const ElementInfo& info, std::size_t indent,
                         std::uint64_t n) {
    out.append(2 * indent, ' ');
    out.append(role_name(info.role, info.subrole));
    if (info.label) append_quoted(out, " ", one_line_text(*info.label));
    append_value(out, info);
    if (info.placeholder && info.value && info.value->empty()) {
        append_quoted(out, " placeholder=", one_line_text(*info.placeholder));
    }
    if (info.title && info.description && !info.static_text && *info.description != *info.title) {
        append_quoted(out, " desc=", one_line_text(*info.description));
    }
    if (!info.enabled) out.append(" disabled");
    if (info.focused) out.append(" focused");
    if (info.selected) out.append(" selected");
    out.append(" [").append(std::to_string(n)).append("]\n");
}

std::string element_line(const ElementInfo& info, std::size_t indent, std::uint64_t n) {
    std::string out;
    append_element_line(out, info, indent, n);
    return out;
}

}  // namespace computer::mac
