// Text controls: which elements hold editable text, and their selection.
#pragma once

#include <cstdint>
#include <utility>

#include "sim/model.h"

namespace sim {

// A text control: a field, area, combo or search box, or anything with a text selection.
bool is_text_element(const Element& e);

// The selected range (location, length in UTF-16 units) clamped to the element's text; an
// empty selection at the end of the text when it has none.
std::pair<std::int64_t, std::int64_t> text_selection(const Element& e);

}  // namespace sim
