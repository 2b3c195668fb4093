// Delivery of one synthesised input event, in the background (posted to the target process
// alone: nothing moves, focus stays) or in the foreground (posted at the HID tap, as if the
// person had done it).
//
// Foreground delivery is guarded per event: an event is posted only while the target is the
// frontmost application. The first time it is not, that event and every later foreground
// event are dropped until the front check clears `front_lost`, so a person who switches
// applications mid-action never receives the rest of the agent's input. Each foreground post
// stamps `last_posted_at`. Delivery never fails and never waits. Request thread only.
#pragma once

#include <sys/types.h>

#include "computer/ffi/cf.h"
#include "computer/mac/input_state.h"

namespace computer::mac {

void deliver_event(ffi::CfRef event, pid_t pid, bool foreground,
                   const InputContext& input = process_input());

}  // namespace computer::mac
