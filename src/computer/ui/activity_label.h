// The activity label of the overlay panel: what the agent is doing right now ("Clicking
// “Save”", "Typing “hello”"), in English or, when the person's first preferred language is
// Chinese, in Chinese.
//
// The language is read from the system afresh on every call, so a change of system language
// shows on the next label; the overloads taking `languages` let callers and tests supply the
// list instead. Pure apart from that read; callable from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_fwd.h"

namespace computer::ui {

// True when the first preferred language starts with "zh" (any Chinese variant).
bool is_chinese();
bool is_chinese(const std::vector<std::string>& languages);

// The label for one tool call, in the words of the tool's row of the table of tools
// (tools/tool_table.h): `target_description` is the addressed element's text, already
// shortened (absent for coordinates), `args` the call's arguments. No label for tools without
// one, nor for names that are no tool (the overlay then shows its head text alone).
std::optional<std::string> activity_label(std::string_view tool,
                                          const std::optional<std::string>& target_description,
                                          const common::Json& args);
std::optional<std::string> activity_label(std::string_view tool,
                                          const std::optional<std::string>& target_description,
                                          const common::Json& args, bool chinese);

// A typed text as the label shows it: more than 20 characters become the first 19 and "…".
std::string shorten_typed_text(std::string_view text);

}  // namespace computer::ui
