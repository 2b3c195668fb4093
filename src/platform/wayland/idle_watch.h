// The person's activity from the compositor's idle protocol (org_kde_kwin_idle on sway 1.7):
// a short idle timeout is asked for on a connection of its own, and each "resumed" counts as
// the person's input, except within the pacing window after the helper's own virtual input,
// which must not count as the person's. Any thread may call. Private to platform/wayland.
#pragma once

namespace platform::wayland {

// Starts watching, once: the compositor reports a "resumed" only after it has seen the seat
// idle, so the watch must run before the person's input it is to see. A person typing without
// a pause since before it started is seen once they pause for the timeout.
void start_idle_watch();

// Seconds since the person's last input as the compositor has shown it; very large when the
// compositor offers no idle protocol.
double seconds_since_person_input();

// Marks the helper's own input, posted now.
void note_own_input();

}  // namespace platform::wayland
