#include "platform/freedesktop/atspi_key_binding.h"

#include <utility>
#include <vector>

namespace platform::linux_desktop {

namespace {

constexpr std::int64_t kShift = 1;
constexpr std::int64_t kOption = 2;
constexpr std::int64_t kNoCommand = 8;

struct NamedKey {
    std::string_view name;  // as written in lower case
    std::string_view character;
    std::int64_t virtual_key = -1;
};

// Named keys: the character they type, or the Mac's virtual key code (kVK_...).
constexpr NamedKey kNamedKeys[] = {
    {"plus", "+"},          {"minus", "-"},       {"equal", "="},        {"comma", ","},
    {"period", "."},        {"slash", "/"},       {"backslash", "\\"},   {"semicolon", ";"},
    {"apostrophe", "'"},    {"bracketleft", "["}, {"bracketright", "]"}, {"grave", "`"},
    {"space", "", 49},      {"return", "", 36},   {"enter", "", 36},     {"tab", "", 48},
    {"escape", "", 53},     {"esc", "", 53},      {"backspace", "", 51}, {"delete", "", 117},
    {"del", "", 117},       {"home", "", 115},    {"end", "", 119},      {"page_up", "", 116},
    {"page_down", "", 121}, {"left", "", 123},    {"right", "", 124},    {"down", "", 125},
    {"up", "", 126},        {"f1", "", 122},      {"f2", "", 120},       {"f3", "", 99},
    {"f4", "", 118},        {"f5", "", 96},       {"f6", "", 97},        {"f7", "", 98},
    {"f8", "", 100},        {"f9", "", 101},      {"f10", "", 109},      {"f11", "", 103},
    {"f12", "", 111},
};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The shortcut field of a binding: the third of "mnemonic;sequence;shortcut", else the whole.
std::string_view shortcut_field(std::string_view binding) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    for (;;) {
        std::size_t semicolon = binding.find(';', at);
        fields.push_back(binding.substr(at, semicolon - at));
        if (semicolon == std::string_view::npos) break;
        at = semicolon + 1;
    }
    if (fields.size() == 1) return fields.front();
    return fields.size() >= 3 ? fields[2] : std::string_view();
}

struct Modifiers {
    bool control = false;
    std::int64_t bits = 0;
};

// Takes one modifier name off; false when `name` is none.
bool add_modifier(std::string_view name, Modifiers& m) {
    const std::string n = lower(name);
    if (n == "control" || n == "ctrl" || n == "primary") {
        m.control = true;
    } else if (n == "shift") {
        m.bits |= kShift;
    } else if (n == "alt" || n == "mod1" || n == "option") {
        m.bits |= kOption;
    } else if (n != "super" && n != "meta" && n != "hyper") {
        return false;
    }
    return true;
}

// The key of "<Control><Shift>s" or "Ctrl+Shift+S" with its modifiers; absent when unreadable.
std::optional<std::pair<std::string_view, Modifiers>> split_modifiers(std::string_view text) {
    Modifiers m;
    while (!text.empty() && text.front() == '<') {
        std::size_t close = text.find('>');
        if (close == std::string_view::npos || !add_modifier(text.substr(1, close - 1), m))
            return std::nullopt;
        text.remove_prefix(close + 1);
    }
    for (std::size_t plus = text.find('+');
         plus != std::string_view::npos && plus > 0 && plus + 1 < text.size();
         plus = text.find('+')) {
        if (!add_modifier(text.substr(0, plus), m)) break;
        text.remove_prefix(plus + 1);
    }
    if (text.empty()) return std::nullopt;
    return std::pair{text, m};
}

bool is_single_character(std::string_view key) {
    if (key.empty()) return false;
    const auto lead = static_cast<unsigned char>(key.front());
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return key.size() == length;
}

}  // namespace

std::optional<MenuShortcut> menu_shortcut_of(std::string_view key_binding) {
    auto split = split_modifiers(shortcut_field(key_binding));
    if (!split) return std::nullopt;
    auto [key, modifiers] = *split;
    MenuShortcut out;
    out.modifiers = modifiers.bits | (modifiers.control ? 0 : kNoCommand);
    if (is_single_character(key)) {
        std::string c(key);
        if (c[0] >= 'a' && c[0] <= 'z') c[0] = static_cast<char>(c[0] - 'a' + 'A');
        out.command_char = std::move(c);
        return out;
    }
    const std::string name = lower(key);
    for (const NamedKey& named : kNamedKeys) {
        if (named.name != name) continue;
        if (named.virtual_key >= 0) {
            out.virtual_key = named.virtual_key;
        } else {
            out.command_char = std::string(named.character);
        }
        return out;
    }
    return std::nullopt;
}

}  // namespace platform::linux_desktop
