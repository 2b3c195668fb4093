// Select All done through accessibility: the application's focused element gets a text
// selection over its whole text, without a key event. Request thread only.
#pragma once

#include <sys/types.h>

namespace computer::mac {

// True when the whole text of the application's focused element is now selected.
bool select_all_text(pid_t pid);

}  // namespace computer::mac
