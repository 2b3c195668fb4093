#include "sim/shortcut.h"

#include <array>
#include <cctype>
#include <vector>

namespace sim {

namespace {

struct KeyName {
    std::uint16_t code;
    const char* name;
};

constexpr KeyName kKeys[] = {
    {0, "a"},       {1, "s"},          {2, "d"},      {3, "f"},        {4, "h"},
    {5, "g"},       {6, "z"},          {7, "x"},      {8, "c"},        {9, "v"},
    {11, "b"},      {12, "q"},         {13, "w"},     {14, "e"},       {15, "r"},
    {16, "y"},      {17, "t"},         {18, "1"},     {19, "2"},       {20, "3"},
    {21, "4"},      {22, "6"},         {23, "5"},     {24, "="},       {25, "9"},
    {26, "7"},      {27, "-"},         {28, "8"},     {29, "0"},       {30, "]"},
    {31, "o"},      {32, "u"},         {33, "["},     {34, "i"},       {35, "p"},
    {36, "return"}, {37, "l"},         {38, "j"},     {39, "'"},       {40, "k"},
    {41, ";"},      {42, "\\"},        {43, ","},     {44, "/"},       {45, "n"},
    {46, "m"},      {47, "."},         {48, "tab"},   {49, "space"},   {50, "`"},
    {51, "delete"}, {53, "escape"},    {115, "home"}, {116, "pageup"}, {117, "forwarddelete"},
    {119, "end"},   {121, "pagedown"}, {123, "left"}, {124, "right"},  {125, "down"},
    {126, "up"},    {122, "f1"},       {120, "f2"},   {99, "f3"},      {118, "f4"},
    {96, "f5"},     {97, "f6"},        {98, "f7"},    {100, "f8"},     {101, "f9"},
    {109, "f10"},   {103, "f11"},      {111, "f12"},
};

std::vector<std::string> split_plus(std::string_view text) {
    std::vector<std::string> parts;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A "+" at the end, or right after another "+", is the key itself.
        if (c == '+' && !current.empty()) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

}  // namespace

std::optional<MenuShortcut> parse_menu_shortcut(std::string_view text) {
    std::vector<std::string> parts = split_plus(text);
    if (parts.empty() || parts.back().empty()) return std::nullopt;
    MenuShortcut out;
    bool command = false;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& m = parts[i];
        if (m == "cmd" || m == "command")
            command = true;
        else if (m == "shift")
            out.modifiers |= kMenuShift;
        else if (m == "option" || m == "alt" || m == "opt")
            out.modifiers |= kMenuOption;
        else if (m == "ctrl" || m == "control")
            out.modifiers |= kMenuControl;
        else
            return std::nullopt;
    }
    if (!command) out.modifiers |= kMenuNoCommand;
    std::string key = parts.back();
    if (key.size() == 1) {
        key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    } else {
        bool known = false;
        for (const KeyName& k : kKeys) known = known || key == k.name;
        if (!known) return std::nullopt;
    }
    out.key = key;
    return out;
}

std::string key_code_name(std::uint16_t code) {
    for (const KeyName& k : kKeys)
        if (k.code == code) return k.name;
    return {};
}

std::optional<std::uint16_t> key_code_of(std::string_view name) {
    for (const KeyName& k : kKeys)
        if (k.name == name) return k.code;
    return std::nullopt;
}

std::uint64_t modifier_flag(std::string_view name) {
    if (name == "cmd" || name == "command") return kFlagCommand;
    if (name == "shift") return kFlagShift;
    if (name == "option" || name == "alt" || name == "opt") return kFlagOption;
    if (name == "ctrl" || name == "control") return kFlagControl;
    return 0;
}

std::string key_trigger(std::uint16_t code, std::uint64_t flags) {
    std::string out;
    if (flags & kFlagControl) out += "ctrl+";
    if (flags & kFlagOption) out += "option+";
    if (flags & kFlagShift) out += "shift+";
    if (flags & kFlagCommand) out += "cmd+";
    std::string name = key_code_name(code);
    out += name.empty() ? "key" + std::to_string(code) : name;
    return out;
}

}  // namespace sim
