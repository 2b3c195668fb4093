// `computer_type`: text into the focused field or a numbered one. In the background the text
// is first inserted through accessibility (at the cursor, or replacing the field's text with
// `clear`); where the field does not take that, or with `via: "keys"`, or in the foreground,
// it is typed as Unicode key events, with the field focused first (in the foreground by a
// click at its centre when focusing through accessibility did not take). `submit` presses
// Return afterwards. The sentences are the pure part of the tool.
//
// Typed by key events, the text is paced one character at a time, and the person's Stop is
// asked before each character and before each key of the clearing and of the Return; once
// it is seen nothing more is sent and the tool fails with "{Stop refusal}; {k} of {n}
// characters were typed" (input_stop.h), a character being a Unicode scalar value of the
// text as typed. An insertion through accessibility is one call with nothing to interrupt;
// only its Return is withheld, the count then saying the whole text went in.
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
