// The status panel's text: who is using which application, and what it does now
// ("kov is using Notes · Clicking “Save”", or "kov 正在操作 Notes · 点击「Save」").
// Pure; callable from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace computer::ui {

// "{operator} is using {app}" (Chinese: "{operator} 正在操作 {app}"), followed by " · " and the
// activity label when there is one.
std::string overlay_text(std::string_view operator_name, std::string_view app_name,
                         const std::optional<std::string>& label, bool chinese);

}  // namespace computer::ui
