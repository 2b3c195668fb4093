#include "computer/ui/overlay_text.h"

namespace computer::ui {

std::string overlay_text(std::string_view operator_name, std::string_view app_name,
                         const std::optional<std::string>& label, bool chinese) {
    constexpr std::string_view kSeparator = " \xC2\xB7 ";  // a space, U+00B7, a space
    const std::string_view using_app = chinese ? " 正在操作 " : " is using ";
    std::string text;
    text.reserve(operator_name.size() + using_app.size() + app_name.size() +
                 (label ? kSeparator.size() + label->size() : 0));
    text.append(operator_name).append(using_app).append(app_name);
    if (label) text.append(kSeparator).append(*label);
    return text;
}

}  // namespace computer::ui
