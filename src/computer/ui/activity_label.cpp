/*
 * Builds the overlay's line of text from the tool's table row: the rule picks which argument or
 * description is shown, and the row supplies the words in both languages. Typed text is first
 * repaired and shortened, then quoted in the style of the chosen language. Nothing is kept between
 * calls; the public overload without a language flag asks the system and hands over to the other.
 */
#include "computer/ui/activity_label.h"

#include "common/json.h"
#include "common/utf8.h"
#include "computer/ffi/locale.h"
#include "computer/request_context.h"
#include "tools/tool_table.h"

namespace computer::ui {

namespace {

// Counted in Unicode scalars, not bytes, so a Chinese text gets as many characters as an English
// one.
constexpr std::size_t kTypedTextLimit = 20;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

std::string quoted(std::string_view text, bool chinese) {
    // English “…” (U+201C, U+201D); Chinese 「…」 (U+300C, U+300D).
    const std::string_view open = chinese ? "\xE3\x80\x8C" : "\xE2\x80\x9C";
    const std::string_view close = chinese ? "\xE3\x80\x8D" : "\xE2\x80\x9D";
    std::string out;
    out.reserve(open.size() + text.size() + close.size());
    out.append(open).append(text).append(close);
    return out;
}

std::string_view in_language(const tools::LabelWords& words, bool chinese) {
    return chinese ? words.chinese : words.english;
}

// `keys` when the arguments have that member at all, else `key`; empty unless a string.
std::string pressed_keys(const common::Json& args) {
    // Presence decides, not type: {"keys": 5, "key": "a"} gives an empty string and does not fall
    // back to "a".
    const bool has_keys = args.is_object() && args.contains("keys");
    return arg_string(args, has_keys ? "keys" : "key").value_or("");
}

}  // namespace

bool is_chinese(const std::vector<std::string>& languages) {
    // Only the first entry counts: "en-US" followed by "zh-Hans" is English, and so is an empty
    // list.
    return !languages.empty() && languages.front().starts_with("zh");
}

bool is_chinese() {
    return is_chinese(computer::ffi::preferred_languages());
}

std::string shorten_typed_text(std::string_view text) {
    // Declared outside the `if` because `text` may point into it for the rest of the function.
    std::string repaired;
    if (!common::is_valid_utf8(text)) {
        repaired = common::decode_lossy(text);
        text = repaired;
    }
    std::size_t offset = 0;
    std::size_t count = 0;
    std::size_t cut = 0;  // byte offset after the 19th character
    while (offset < text.size()) {
        common::next_scalar(text, offset);
        ++count;
        // Remembered in passing, because it is not yet known whether the text goes on past the
        // limit. The cut falls between whole characters, so no UTF-8 sequence is split.
        if (count == kTypedTextLimit - 1) cut = offset;
        // With 20 characters the loop ends by itself and the text is returned whole. The 21st
        // makes the count exceed the limit: 19 characters and the ellipsis are returned, 20 in
        // all, and the rest is not walked.
        if (count > kTypedTextLimit) return std::string(text.substr(0, cut)).append(kEllipsis);
    }
    return std::string(text);
}

std::optional<std::string> activity_label(std::string_view tool,
                                          const std::optional<std::string>& target_description,
                                          const common::Json& args, bool zh) {
    const tools::ToolRow* row = tools::find_tool(tool);
    if (!row) return std::nullopt;
    const tools::Label& label = row->label;
    // What the rule quotes or appends; none when there is nothing to show.
    std::optional<std::string> shown;
    switch (label.rule) {
        case tools::LabelRule::none:
            return std::nullopt;
        case tools::LabelRule::fixed:
            return std::string(in_language(label.words, zh));
        case tools::LabelRule::keys:
            // Key names are appended without quotes, unlike element and typed text.
            return std::string(in_language(label.words, zh)) + pressed_keys(args);
        case tools::LabelRule::element:
            shown = target_description;
            break;
        case tools::LabelRule::typed_text:
            // An absent `text` stays absent, which leads to the `alone` words below; an empty
            // string counts as present and is shown as empty quotes.
            shown = arg_string(args, "text").transform(shorten_typed_text);
            break;
    }
    const std::string_view alone = in_language(label.alone, zh);
    if (!shown && !alone.empty()) return std::string(alone);
    // A row without `alone` words also gets here with nothing to show, and then ends in an empty
    // pair of quotes.
    return std::string(in_language(label.words, zh)) + quoted(shown.value_or(""), zh);
}

std::optional<std::string> activity_label(std::string_view tool,
                                          const std::optional<std::string>& target_description,
                                          const common::Json& args) {
    return activity_label(tool, target_description, args, is_chinese());
}

}  // namespace computer::ui
