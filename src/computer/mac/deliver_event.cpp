#include "computer/mac/deliver_event.h"

#include "computer/ffi/quartz.h"
#include "computer/mac/front_app.h"

namespace computer::mac {

void deliver_event(ffi::CfRef event, pid_t pid, bool foreground, const InputContext& input) {
    if (!foreground) {
        ffi::post_event_to_pid(pid, event);
        return;
    }
    // Once one event was withheld, the rest of the call's input is too, even if the target
    // comes back to the front: a half-delivered sequence must not resume.
    if (input.state.front_lost() || !is_frontmost(pid)) {
        input.state.mark_front_lost();
        return;
    }
    input.state.set_last_posted_at(input.clock.now());
    ffi::post_event_hid(event);
}

}  // namespace computer::mac
