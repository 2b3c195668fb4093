// The one-line sanitiser of the tree text (`one_line_text` in computer/mac/tree_text.h), in
// its appending form for building lines in place.
//
// It reads only what can show: the white space trimmed from either end and the first 200
// characters after it, so the middle of a huge text is never flattened or checked for
// UTF-8. The result is the same as flattening, trimming and cutting the whole text. A pure
// function; callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace computer::mac {

// Appends the sanitised form of `text` (any bytes; those that are not UTF-8 read as
// replacement characters) to `out`.
void append_one_line_text(std::string& out, std::string_view text);

}  // namespace computer::mac
