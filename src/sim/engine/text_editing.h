// Text controls: which elements hold editable text, their selection, what Undo goes back
// to, and the standard Edit menu's commands on the focused one.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "sim/engine/engine.h"
#include "sim/model.h"

namespace sim {

// A text control: a field, area, combo or search box, or anything with a text selection.
bool is_text_element(const Element& e);

// The selected range (location, length in UTF-16 units) clamped to the element's text; an
// empty selection at the end of the text when it has none.
std::pair<std::int64_t, std::int64_t> text_selection(const Element& e);

// Keeps the element's text as it is now for Undo; every change of a text is one step.
void remember_for_undo(Element& e);

// The Edit menu's commands, by the names behaviours use: "select_all", "copy", "cut",
// "paste", "undo".
bool is_edit_command(std::string_view command);

// Runs one on the application's focused element; logged as an "edit" entry when it did
// something. A secure field's text is never copied or cut.
void run_edit_command(Engine& engine, pid_t pid, std::string_view command);

}  // namespace sim
