#include "computer/mac/tree_text.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "common/utf8.h"
#include "computer/mac/tree_text_multi_line.h"

namespace computer::mac {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
constexpr std::size_t kOneLineLimit = 200;

// Bytes that end a plain run in the one-line form: the three it rewrites and every byte
// of a multi-byte character.
constexpr std::array<bool, 256> kOneLineSpecial = [] {
    std::array<bool, 256> special{};
    special['"'] = special['\n'] = special['\r'] = true;
    for (std::size_t b = 0x80; b < 256; ++b) special[b] = true;
    return special;
}();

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

// Length of the UTF-8 sequence a lead byte starts. REQUIRES: valid UTF-8.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// Offset of the start of the scalar that ends at `end`. REQUIRES: valid UTF-8, `end` > 0.
std::size_t previous_scalar(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return start;
}

// Where `text` ends once the trailing scalars for which `drop` holds are removed.
template <typename Predicate>
std::size_t end_without_trailing(std::string_view text, std::size_t begin, Predicate drop) {
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = previous_scalar(text, end);
        std::size_t probe = start;
        if (!drop(common::next_scalar(text, probe))) break;
        end = start;
    }
    return end;
}

// What trimming removes once line feeds are shown as "\n": white space other than the line
// feed. Carriage returns fall in it, which matches their being dropped.
bool trimmed_from_one_line(std::uint32_t c) {
    return c != '\n' && common::is_unicode_whitespace(c);
}

// Appends the one-line form of `raw`. Only the first 200 characters after trimming are
// ever flattened, so a huge text costs little more than its UTF-8 check.
void append_one_line_text(std::string& out, std::string_view raw) {
    std::string storage;
    const std::string_view text = as_valid_utf8(raw, storage);
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!trimmed_from_one_line(common::next_scalar(text, next))) break;
        begin = next;
    }
    const std::size_t end = end_without_trailing(text, begin, trimmed_from_one_line);

    std::size_t budget = kOneLineLimit;  // characters of the flattened text still to take
    std::size_t i = begin;
    bool cut_inside_escape = false;
    while (i < end && budget > 0) {
        // A run of plain ASCII, one character per byte, is copied at once.
        const std::size_t run_start = i;
        const std::size_t run_limit = std::min(end, i + budget);
        while (i < run_limit && !kOneLineSpecial[static_cast<unsigned char>(text[i])]) ++i;
        out.append(text.data() + run_start, i - run_start);
        budget -= i - run_start;
        if (i == run_limit) break;

        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            const std::size_t length = sequence_length(b);
            out.append(text.data() + i, length);
            i += length;
            --budget;
        } else if (b == '"') {
            out.append("\\\"");
            ++i;
            --budget;
        } else if (b == '\n') {
            if (budget >= 2) {
                out.append("\\n");
                budget -= 2;
            } else {
                // The limit falls between the two characters that show the line feed.
                out.push_back('\\');
                budget = 0;
                cut_inside_escape = true;
            }
            ++i;
        } else {
            ++i;  // a carriage return is dropped
        }
    }
    // `end` follows a character that is not dropped, so anything left counts.
    if (cut_inside_escape || i < end) out.append(kEllipsis);
}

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
