// `computer_key`: key combinations. In the background each combination first tries to reach
// its effect through accessibility (cmd+a as Select All on the focused text, a Command
// shortcut as a press of the menu item that carries it) and is otherwise posted to the
// process as key events; the sentence lists what accessibility did and, when key events
// went out, says how to retry. In the foreground a system shortcut is refused and the keys
// go to the HID tap after the person guard and activation. Either way the person's Stop is
// asked before each combination; once it is seen no further combination is pressed and the
// tool fails with "{Stop refusal}; {k} of {n} keys were pressed", a key being one combination
// of the list, whether accessibility did it or key events (input_stop.h). The pure part of
// the tool.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace computer::mac {

// "pressed {key_text}{ (done in the background: ...)}{hint}" for the background.
std::string background_key_sentence(std::string_view key_text, const std::vector<std::string>& done,
                                    bool sent_key_events);

}  // namespace computer::mac
