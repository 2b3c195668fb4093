// The text-area sanitiser of the tree text (`multi_line_text` in computer/mac/tree_text.h),
// in its appending form for building lines in place.
//
// Of a text whose sanitised form needs cutting it reads only the start, up to the 401st
// character written, and the end, back to its last 260 characters: the middle is never
// collapsed, escaped or even checked for UTF-8, so a huge value costs microseconds. The
// result is the same as sanitising the whole text and cutting it. A pure function;
// callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace computer::mac {

// Appends the sanitised form of `text` (any bytes; those that are not UTF-8 read as
// replacement characters) to `out`.
void append_multi_line_text(std::string& out, std::string_view text);

}  // namespace computer::mac
