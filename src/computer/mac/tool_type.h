// `computer_type`: text into the focused field or a numbered one. In the background the text
// is first inserted through accessibility (at the cursor, or replacing the field's text with
// `clear`); where the field does not take that, or with `via: "keys"`, or in the foreground,
// it is typed as Unicode key events, with the field focused first (in the foreground by a
// click at its centre when focusing through accessibility did not take). `submit` presses
// Return afterwards. The sentences are the pure part of the tool.
#pragma once

#include <cstddef>
#include <string>

namespace computer::mac {

// "replaced the text" / "inserted the text at the cursor" through accessibility, with the
// Return press or the retry hint.
std::string inserted_sentence(bool clear, bool submit);

// "{cleared and }typed {n} characters as key events{ and pressed return}{ (foreground)}".
std::string typed_sentence(bool clear, std::size_t characters, bool submit, bool foreground);

}  // namespace computer::mac
