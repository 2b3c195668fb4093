// Foreground input on a wlroots desktop: the compositor's virtual pointer and virtual keyboard,
// as if the person had done it. The keyboard carries a US layout of the compositor's own key
// database; a character that layout has no key for is not typed. Command and Control are
// Control here, Option is Alt. Any thread may call; posts are serialised. Private to
// platform/wayland.
#pragma once

#include "platform/portable/cf_object.h"

namespace platform::wayland {

void post_virtual_input(const portable::CfEvent& event);

}  // namespace platform::wayland
