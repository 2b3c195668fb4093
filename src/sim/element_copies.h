// Making the copies of a generated element from the one built and checked copy
// (`UnmadeCopies` in model.h): the elements each copy of the template would have been given
// built one by one, with the same ids, tree, keys, frames, attributes and behaviours.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "sim/model.h"

namespace sim {

// `text` with every "{n}" replaced by `n`; as it is for 0 (no copy).
std::string with_copy_number(std::string text, std::int64_t n);

// Adds every copy of `copies` to `elements`.
void make_copies(const UnmadeCopies& copies, std::map<ElementId, Element>& elements);

}  // namespace sim
