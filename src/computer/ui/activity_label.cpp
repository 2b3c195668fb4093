#include "computer/ui/activity_label.h"

#include "common/json.h"
#include "common/utf8.h"
#include "computer/ffi/locale.h"
#include "computer/request_context.h"

namespace computer::ui {

namespace {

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

std::string text_then_quoted(std::string_view english, std::string_view chinese_text,
                             std::string_view quoted_part, bool chinese) {
    return std::string(chinese ? chinese_text : english) + quoted(quoted_part, chinese);
}

// `keys` when the arguments have that member at all, else `key`; empty unless a string.
std::string pressed_keys(const common::Json& args) {
    const bool has_keys = args.is_object() && args.contains("keys");
    return arg_string(args, has_keys ? "keys" : "key").value_or("");
}

}  // namespace

bool is_chinese(const std::vector<std::string>& languages) {
    return !languages.empty() && languages.front().starts_with("zh");
}

bool is_chinese() {
    return is_chinese(computer::ffi::preferred_languages());
}

std::string shorten_typed_text(std::string_view text) {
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
        if (count == kTypedTextLimit - 1) cut = offset;
        if (count > kTypedTextLimit) return std::string(text.substr(0, cut)).append(kEllipsis);
    }
    return std::string(text);
}

std::optional<std::string> activity_label(std::string_view tool,
                                          const std::optional<std::string>& target_description,
                                          const common::Json& args, bool zh) {
    const std::string description = target_description.value_or("");
    if (tool == "computer_get_state") return zh ? "查看窗口" : "Looking at the window";
    if (tool == "computer_open_app") return zh ? "打开" : "Opening";
    if (tool == "computer_click") {
        if (!target_description) return zh ? "点击" : "Clicking";
        return text_then_quoted("Clicking ", "点击", description, zh);
    }
    if (tool == "computer_type") {
        auto text = arg_string(args, "text");
        if (!text) return zh ? "输入文字" : "Typing";
        return text_then_quoted("Typing ", "输入", shorten_typed_text(*text), zh);
    }
    if (tool == "computer_key") return (zh ? "按 " : "Pressing ") + pressed_keys(args);
    if (tool == "computer_scroll") return zh ? "滚动" : "Scrolling";
    if (tool == "computer_drag") return zh ? "拖动" : "Dragging";
    if (tool == "computer_wait") return zh ? "等待页面加载" : "Waiting";
    if (tool == "computer_action") return text_then_quoted("Using ", "操作", description, zh);
    if (tool == "computer_set_value") return text_then_quoted("Setting ", "设置", description, zh);
    return std::nullopt;
}

std::optional<std::string> activity_label(std::string_view tool,
                                          const std::optional<std::string>& target_description,
                                          const common::Json& args) {
    return activity_label(tool, target_description, args, is_chinese());
}

}  // namespace computer::ui
